# Shared by the simulated system's stand-in commands. They run inside the
# sandbox, where the simulated volume is "/", so every path here is the Mac's.
#
# Who is "root": nothing inside the sandbox can really change its user (only
# alice's uid exists there), so the sudo stand-in marks the commands it runs
# with VRNSIM_EUID=0, the effective user id they would have had on the Mac.
# Stand-ins that need root test that mark. Anyone inside could set it by hand;
# the simulation models what the programs see, not a security boundary
# between alice and root.

VRNSIM_DB=/private/var/db
VRNSIM_CONTROL=/private/var/db/vrnsim
VRNSIM_SHADOW=/private/var/db/shadow/hash

# True when the command runs as the simulated root.
vrnsim_is_root() {
  [ "${VRNSIM_EUID:-$(id -u)}" = 0 ]
}

# True when $2 is the password of the user $1 (a line "sha256 SALT HEX" in
# the user's shadow file, HEX being the SHA-256 of SALT followed by the
# password).
vrnsim_check_password() {
  case $1 in '' | */* | .*) return 1 ;; esac
  [ -r "$VRNSIM_SHADOW/$1" ] || return 1
  read -r kind salt hash < "$VRNSIM_SHADOW/$1" || return 1
  [ "$kind" = sha256 ] || return 1
  given=$(printf '%s%s' "$salt" "$2" | sha256sum)
  [ "${given%% *}" = "$hash" ]
}

# SECONDS scaled by the pace factor in /private/var/db/vrnsim/pace (1 when
# the file is missing; 0 makes the tools run at full speed, which tests use),
# as an argument for sleep; empty when there is no delay.
vrnsim_delay() {
  pace=1
  [ -r "$VRNSIM_CONTROL/pace" ] && read -r pace < "$VRNSIM_CONTROL/pace"
  awk -v s="$1" -v p="$pace" 'BEGIN { d = s * p; if (d > 0) printf "%.3f", d }'
}

# Sleeps SECONDS scaled by the pace factor.
vrnsim_pause() {
  delay=$(vrnsim_delay "$1")
  [ -n "$delay" ] && sleep "$delay"
  return 0
}

# Appends a line to /var/log/system.log as syslogd would write it.
vrnsim_syslog() {
  printf '%s mac %s[%s]: %s\n' "$(LC_ALL=C date '+%b %e %H:%M:%S')" "$1" "$$" "$2" \
    >> /private/var/log/system.log 2>/dev/null
  return 0
}

# The ProductVersion of the system ("10.4.11"); empty when unreadable.
vrnsim_system_version() {
  sed -n '/<key>ProductVersion<\/key>/{n;s/.*<string>\(.*\)<\/string>.*/\1/p;q;}' \
    /System/Library/CoreServices/SystemVersion.plist 2>/dev/null
}

# True inside a vrnsim sandbox: its process 1 is the bwrap that started
# /usr/libexec/vrnsim/start. Anything that signals every process checks this
# first, so that a stand-in run by mistake on the host can never reach the
# host's processes.
vrnsim_inside_sandbox() {
  tr '\0' ' ' < /proc/1/cmdline 2> /dev/null | grep -q '^bwrap .* /usr/libexec/vrnsim/start '
}

# Sends signal $1 to every process of the sandbox but the caller and its
# process 1; refuses (status 1) outside a sandbox.
vrnsim_signal_all() {
  vrnsim_inside_sandbox || return 1
  kill -s "$1" -- -1 2> /dev/null
  return 0
}
