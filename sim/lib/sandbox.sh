# The sandbox of vrnsim (sourced by sim/vrnsim; bash): runs a program with a
# simulated volume as "/".
#
# Two steps, because bubblewrap 0.8 cannot lay files over a read-only /usr:
#
#  1. `unshare --user --map-root-user --mount` gives a private mount
#     namespace in which the stand-ins (sim/standins) are laid over the host's
#     /usr and /usr/sbin with read-only overlays, mounted on a tmpfs at
#     <volume>/.vrnsim (visible to nobody else).
#  2. bwrap, inside that namespace, builds the root: the overlays at /usr and
#     /sbin, /bin and /lib* as links into /usr (this host has merged /usr),
#     the volume's Users, Library, System, Applications and private folders
#     bound read-write, the links /etc, /tmp and /var into /private, a
#     minimal /dev, /proc of a pid namespace of its own, the host name "mac",
#     the user alice (uid 501, group 20); then the root itself is made read
#     only. Nothing of the host is writable inside but the volume.
#
# The host user becomes alice: files the host user owns show as alice's; all
# others (the host's /usr) show as nobody. The network is the host's (a Mac
# has one; the version check uses it). An X display is reached through its
# socket file, bound under the same display number, with a copy of the
# user's X authority whose entries match any host name (the sandbox is
# called "mac"). bwrap ends with its launcher (--die-with-parent) and reaps
# what runs inside.

# PATH inside: the Mac's, then the host's local programs.
readonly SANDBOX_PATH=/bin:/sbin:/usr/bin:/usr/sbin:/usr/local/bin
# The columns of `ps -ax` as the Mac prints them: the process number in the
# first five characters, where programs look for it.
readonly SANDBOX_PS_FORMAT=pid:5,tname:4,stat:5,time:9,args

# Prints why the sandbox cannot work here, or nothing when it can.
sandbox_problem() {
  local tool
  for tool in unshare bwrap mount; do
    command -v "$tool" > /dev/null 2>&1 || { echo "$tool is not installed"; return; }
  done
  if [[ ! -L /bin ]]; then
    echo "the host's /bin is not merged into /usr (the sandbox links /bin to /usr/bin)"
    return
  fi
  if ! unshare --user --map-root-user --mount true 2> /dev/null; then
    echo "user namespaces are not available (unshare --user fails)"
    return
  fi
  local probe
  probe=$(mktemp -d "${TMPDIR:-/tmp}/vrnsim-check.XXXXXX") || { echo "cannot make a temporary folder"; return; }
  mkdir "$probe/top" "$probe/usr"
  local answer
  answer=$(unshare --user --map-root-user --mount sh -c '
      mount -t overlay -o "ro,lowerdir=$1/top:/usr" overlay "$1/usr" || { echo "overlay mounts are refused"; exit 1; }
      bwrap --unshare-user --uid 501 --gid 20 --unshare-pid --ro-bind "$1/usr" /usr --symlink usr/bin /bin \
        --symlink usr/lib /lib --symlink usr/lib64 /lib64 --proc /proc --dev /dev /bin/true 2>&1 \
        || { echo "bwrap cannot start a sandbox"; exit 1; }' sh "$probe" 2>&1)
  rm -rf "$probe"
  [[ -n $answer ]] && echo "${answer##*$'\n'}"
  return 0
}

# The host's top-level links into /usr (merged /usr): lib64, lib32, ...
host_lib_links() {
  local link
  for link in /lib /lib32 /lib64 /libx32; do
    [[ -L $link ]] && printf '%s\t%s\n' "$(readlink "$link")" "$link"
  done
  return 0
}

# An X authority file whose entries for display $1 match any host name:
# what the sandbox's clients need, since their host name is "mac".
wildcard_xauthority() {
  python3 - "$1" "$2" <<'PY'
import struct
import sys

display, source = sys.argv[1].encode(), sys.argv[2]
data = open(source, 'rb').read()
out, i = bytearray(), 0


def field(i):
    (n,) = struct.unpack('>H', data[i:i + 2])
    if i + 2 + n > len(data):
        raise ValueError('cut short')
    return data[i + 2:i + 2 + n], i + 2 + n


try:
    while i + 2 <= len(data):
        _, i = field(i + 2)  # the family, then the host address
        number, i = field(i)
        name, i = field(i)
        cookie, i = field(i)
        if number == display:
            out += struct.pack('>HH', 0xFFFF, 0)
            for part in (number, name, cookie):
                out += struct.pack('>H', len(part)) + part
except (ValueError, struct.error):
    pass
sys.stdout.buffer.write(bytes(out))
PY
}

# Runs "$@" inside the sandbox of volume $1 ($2 ...: program and arguments,
# a path inside the sandbox). Standard input, output and error pass through.
# Returns the program's status.
sandbox_run() {
  local volume=$1
  shift
  local problem
  problem=$(sandbox_problem)
  [[ -n $problem ]] && fail "the sandbox cannot run here: $problem"
  [[ $SIM_DIR == *[:,]* || $volume == *[:,]* ]] && fail "the sandbox needs paths without ':' or ',' ($SIM_DIR, $volume)"
  refresh_host_files "$volume"
  mkdir -p "$volume/.vrnsim"

  local -a args=(
    --unshare-user --uid 501 --gid 20 --unshare-pid --unshare-uts --hostname mac --die-with-parent
    --ro-bind "$volume/.vrnsim/usr" /usr --ro-bind "$volume/.vrnsim/sbin" /sbin --symlink usr/bin /bin
  )
  local target link
  while IFS=$'\t' read -r target link; do
    [[ -n $link ]] && args+=(--symlink "$target" "$link")
  done < <(host_lib_links)
  local folder
  for folder in Users Library System Applications private; do
    args+=(--bind "$volume/$folder" "/$folder")
  done
  local name
  for name in $HOST_BOUND_FILES $HOST_BOUND_FOLDERS; do
    [[ -e /etc/$name ]] && args+=(--ro-bind "/etc/$name" "/private/etc/$name")
  done
  args+=(
    --symlink private/etc /etc --symlink private/tmp /tmp --symlink private/var /var
    --dev /dev --proc /proc --chdir /Users/alice
    --clearenv --setenv HOME /Users/alice --setenv USER alice --setenv LOGNAME alice
    --setenv SHELL /bin/tcsh --setenv PATH "$SANDBOX_PATH" --setenv PS_FORMAT "$SANDBOX_PS_FORMAT"
  )
  for name in TERM LANG LC_ALL LC_CTYPE TZ COLUMNS LINES ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS \
    $(compgen -e | grep '^QT_'); do
    [[ -n ${!name+set} ]] && args+=(--setenv "$name" "${!name}")
  done

  local cookie_fd=
  if [[ -n ${DISPLAY:-} ]]; then
    if [[ $DISPLAY =~ ^(unix)?:([0-9]+)(\.[0-9]+)?$ ]]; then
      local number=${BASH_REMATCH[2]}
      args+=(--setenv DISPLAY ":$number${BASH_REMATCH[3]}")
      if [[ -S /tmp/.X11-unix/X$number ]]; then
        args+=(--tmpfs /private/tmp/.X11-unix --bind "/tmp/.X11-unix/X$number" "/private/tmp/.X11-unix/X$number")
        local authority=${XAUTHORITY:-$HOME/.Xauthority}
        if [[ -r $authority ]] && command -v python3 > /dev/null; then
          exec {cookie_fd}< <(wildcard_xauthority "$number" "$authority")
          args+=(--ro-bind-data "$cookie_fd" /private/tmp/.X11-unix/Xauthority
            --setenv XAUTHORITY /private/tmp/.X11-unix/Xauthority)
        fi
      fi
    else
      args+=(--setenv DISPLAY "$DISPLAY")
    fi
  fi
  # A program inside could push keystrokes into a terminal it shares with the
  # host (TIOCSTI). Without a terminal on standard input there is nothing to
  # share: the sandbox gets a session of its own and no controlling terminal.
  [[ -t 0 ]] || args+=(--new-session)
  args+=(--remount-ro /)

  local restarts_before
  restarts_before=$(wc -l < "$volume/private/var/log/restarts" 2> /dev/null || echo 0)
  local args_fd command_fd status
  exec {args_fd}< <(printf '%s\0' "${args[@]}")
  exec {command_fd}< <(printf '%s\0' "$@")
  unshare --user --map-root-user --mount -- "$SIM_DIR/vrnsim" __enter "$volume" "$args_fd" "$command_fd"
  status=$?
  exec {args_fd}<&- {command_fd}<&-
  [[ -n $cookie_fd ]] && exec {cookie_fd}<&-
  local restarts_after
  restarts_after=$(wc -l < "$volume/private/var/log/restarts" 2> /dev/null || echo 0)
  ((restarts_after > restarts_before)) && echo "vrnsim: the simulated Mac restarted" >&2
  return $status
}

# Inside the namespace of step 1: lays the stand-ins over /usr and /sbin and
# becomes bwrap, which reads its options from one descriptor and starts the
# program whose words come on the other.
sandbox_enter() {
  local volume=$1 args_fd=$2 command_fd=$3
  local mounts=$volume/.vrnsim
  mount -t tmpfs -o mode=0755 vrnsim "$mounts" || fail "cannot mount a tmpfs on $mounts"
  mkdir "$mounts/usr" "$mounts/sbin"
  mount -t overlay -o "ro,lowerdir=$SIM_DIR/standins/usr:/usr" overlay "$mounts/usr" ||
    fail "cannot lay the stand-ins over /usr"
  mount -t overlay -o "ro,lowerdir=$SIM_DIR/standins/usr/sbin:/usr/sbin" overlay "$mounts/sbin" ||
    fail "cannot lay the stand-ins over /sbin"
  exec bwrap --args "$args_fd" -- /usr/libexec/vrnsim/start "$command_fd"
}
