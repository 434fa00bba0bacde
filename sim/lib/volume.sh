# The volume builder of vrnsim (sourced by sim/vrnsim; bash).
#
# A volume is a host folder laid out like the startup disk of Mac OS X 10.4
# (or 10.0 to 10.3): Applications, Library, System, Users/alice, Users/Shared,
# private/etc, private/tmp, private/var, and at its root the links etc, tmp and
# var into private, as on the Mac. The sandbox (sim/lib/sandbox.sh) makes it
# "/". What each part holds:
#
#   System/Library/CoreServices/SystemVersion.plist   the release (--version)
#   Library/Receipts/*.pkg                            installer receipts; each
#       Contents/Archive.bom.txt lists the items the package installed with
#       their modes, one "path<TAB>mode<TAB>uid/gid" line each, as lsbom
#       prints a bill of materials. The builder makes every listed item with
#       its mode (the system's folders, placeholder frameworks and
#       applications whose programs begin with the Mach-O magic number), then
#       puts a few modes off on purpose (DRIFTED_MODES below) so that a
#       permissions repair has something to repair. diskutil repairs against
#       these records; update_prebinding re-prebinds their Mach-O files.
#   private/var/db/kernel.defaults, kernel.sim        the kernel's variables at
#       start-up and now, "name=value" lines (sysctl, reboot)
#   private/var/db/shadow/hash/alice                  "sha256 SALT HEX": the
#       SHA-256 of SALT followed by alice's password (sudo, login)
#   private/var/db/vrnsim/                            switches for tests: pace
#       (a factor for the tools' delays, 0 for none) and
#       update_prebinding.fail (see those tools)
#   private/var/log/restarts                          one line per restart
#   Users/alice/Library/{Caches,Preferences,Keychains}, Library/Caches,
#   System/Library/Caches                              sample caches and
#       preferences (loginwindow.plist with no login items), the window
#       server's preferences, sample logs and the console log
#       Library/Logs/Console/501/console.log
#   Applications                                      the built programs
#       (Varnolt 4.7.4.app, Uninstall Varnolt) with their receipt Varnolt.pkg,
#       beside placeholder Mac applications
#
# Everything belongs to the host user who made the volume, which the sandbox
# shows as alice (uid 501, group staff 20).

readonly DEFAULT_VERSION=10.4.11
readonly DEFAULT_PASSWORD=alice
readonly DEFAULT_MEMORY_MB=256

# Items whose modes a new volume has wrong, as Macs in use do:
# "path<TAB>mode" (the receipts record the right modes).
readonly DRIFTED_MODES=$'./Library/Application Support\t755
./Applications/Utilities\t755
./System/Library/Frameworks/WebKit.framework/Versions/A/WebKit\t775'

fail() {
  echo "vrnsim: $*" >&2
  exit 1
}

# "build copyright-year darwin-release" of a release.
release_facts() {
  local version=$1 family=${1%.*} bugfix=${1##*.}
  [[ $version == 10.[0-4] ]] && { family=$version; bugfix=0; }
  local build
  case $version in
    10.4.11) build=8S165 ;;
    10.4.10) build=8R218 ;;
    10.3.9) build=7W98 ;;
    10.2.8) build=6R73 ;;
    10.1.5) build=5S60 ;;
    *)
      case $family in
        10.4) build=8A428 ;; 10.3) build=7B85 ;; 10.2) build=6C115 ;; 10.1) build=5G64 ;; *) build=4K78 ;;
      esac
      ;;
  esac
  local year darwin
  case $family in
    10.4) year=2007 darwin=8.$bugfix.0 ;;
    10.3) year=2005 darwin=7.$bugfix.0 ;;
    10.2) year=2003 darwin=6.$bugfix ;;
    10.1) year=2002 darwin=5.$bugfix ;;
    *) year=2001 darwin=1.4.1 ;;
  esac
  echo "$build $year $darwin"
}

write_system_version() {
  local volume=$1 version=$2 build=$3 year=$4 owner="Apple Computer, Inc."
  [[ $version == 10.4.1[0-9] ]] && owner="Apple Inc."
  cat > "$volume/System/Library/CoreServices/SystemVersion.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>ProductBuildVersion</key>
	<string>$build</string>
	<key>ProductCopyright</key>
	<string>1983-$year $owner</string>
	<key>ProductName</key>
	<string>Mac OS X</string>
	<key>ProductUserVisibleVersion</key>
	<string>$version</string>
	<key>ProductVersion</key>
	<string>$version</string>
</dict>
</plist>
PLIST
}

write_kernel() {
  local volume=$1 darwin=$2 memory=$3
  local bytes=$((memory * 1024 * 1024)) physmem=$((memory * 1024 * 1024))
  ((physmem > 2147483647)) && physmem=2147483648
  cat > "$volume/private/var/db/kernel.defaults" <<KERNEL
kern.ostype=Darwin
kern.osrelease=$darwin
kern.osrevision=199506
kern.version=Darwin Kernel Version $darwin: root:xnu/RELEASE_PPC
kern.hostname=mac
kern.maxfiles=12288
kern.maxfilesperproc=10240
kern.maxproc=532
kern.maxprocperuid=100
kern.ipc.maxsockbuf=8388608
kern.ipc.somaxconn=128
hw.machine=Power Macintosh
hw.model=PowerMac3,6
hw.ncpu=1
hw.byteorder=4321
hw.physmem=$physmem
hw.memsize=$bytes
hw.pagesize=4096
hw.cpufrequency=1250000000
hw.busfrequency=167000000
net.inet.ip.forwarding=0
net.inet.tcp.sendspace=32768
net.inet.tcp.recvspace=32768
net.inet.tcp.delayed_ack=3
net.inet.tcp.rfc1323=1
net.inet.tcp.mssdflt=512
net.inet.tcp.keepidle=7200000
net.inet.udp.recvspace=42080
net.inet.udp.maxdgram=9216
KERNEL
  cp "$volume/private/var/db/kernel.defaults" "$volume/private/var/db/kernel.sim"
}

set_password() {
  local volume=$1 user=$2 password=$3 salt hash
  salt=$(od -An -tx1 -N8 /dev/urandom | tr -d ' \n')
  hash=$(printf '%s%s' "$salt" "$password" | sha256sum)
  mkdir -p "$volume/private/var/db/shadow/hash"
  printf 'sha256 %s %s\n' "$salt" "${hash%% *}" > "$volume/private/var/db/shadow/hash/$user"
  chmod 600 "$volume/private/var/db/shadow/hash/$user"
}

# --- Receipts ---------------------------------------------------------------

# Reads library paths relative to the folder $1 ("Name.framework/Versions/A/
# Name") and prints the record lines of each library and its folders.
framework_records() {
  local base=$1 binary
  while read -r binary; do
    [[ -z $binary || $binary == \#* ]] && continue
    local folder=$base
    local -a parts
    IFS=/ read -r -a parts <<< "$binary"
    local part
    for part in "${parts[@]:0:${#parts[@]}-1}"; do
      folder=$folder/$part
      printf '%s\t40755\t0/0\n' "$folder"
    done
    printf '%s\t100755\t0/0\n' "$base/$binary"
  done
}

# Public frameworks of the system, their umbrella parts and libraries.
public_frameworks() {
  local name version
  while read -r name version; do
    printf '%s.framework/Versions/%s/%s\n' "$name" "$version" "$name"
  done <<'LIST'
AGL A
Accelerate A
AddressBook A
AppKit C
AppKitScripting A
AppleScriptKit A
AppleShareClientCore A
ApplicationServices A
AudioToolbox A
AudioUnit A
Automator A
Carbon A
Cocoa A
CoreAudio A
CoreAudioKit A
CoreData A
CoreFoundation A
CoreMIDI A
CoreMIDIServer A
CoreServices A
CoreVideo A
DVDPlayback A
DirectoryService A
DiscRecording A
DiscRecordingUI A
DiskArbitration A
DrawSprocket A
ExceptionHandling A
ForceFeedback A
Foundation C
GLUT A
ICADevices A
IOBluetooth A
IOBluetoothUI A
IOKit A
InstallerPlugins A
InterfaceBuilder A
JavaEmbedding A
JavaVM A
Kerberos A
LDAP A
Message B
OSAKit A
OpenAL A
OpenGL A
PCSC A
PreferencePanes A
QTKit A
Quartz A
QuartzCore A
QuickTime A
Security A
SecurityFoundation A
SecurityInterface A
SyncServices A
System B
SystemConfiguration A
TWAIN A
Tcl 8.4
Tk 8.4
WebKit A
XgridFoundation A
vecLib A
LIST
  local umbrella
  while read -r umbrella name; do
    printf '%s.framework/Versions/A/Frameworks/%s.framework/Versions/A/%s\n' "$umbrella" "$name" "$name"
  done <<'LIST'
Carbon HIToolbox
Carbon CarbonSound
Carbon CommonPanels
Carbon Help
Carbon HTMLRendering
Carbon ImageCapture
Carbon Ink
Carbon NavigationServices
Carbon OpenScripting
Carbon Print
Carbon SecurityHI
Carbon SpeechRecognition
ApplicationServices ATS
ApplicationServices ColorSync
ApplicationServices CoreGraphics
ApplicationServices FindByContent
ApplicationServices HIServices
ApplicationServices ImageIO
ApplicationServices LangAnalysis
ApplicationServices PrintCore
ApplicationServices QD
ApplicationServices SpeechSynthesis
CoreServices AE
CoreServices CFNetwork
CoreServices CarbonCore
CoreServices Metadata
CoreServices OSServices
CoreServices SearchKit
CoreServices WebServicesCore
Accelerate vecLib
Quartz PDFKit
Quartz QuartzComposer
WebKit WebCore
WebKit JavaScriptCore
LIST
  cat <<'LIST'
ApplicationServices.framework/Versions/A/Frameworks/ImageIO.framework/Versions/A/Resources/libGIF.dylib
ApplicationServices.framework/Versions/A/Frameworks/ImageIO.framework/Versions/A/Resources/libJP2.dylib
ApplicationServices.framework/Versions/A/Frameworks/ImageIO.framework/Versions/A/Resources/libJPEG.dylib
ApplicationServices.framework/Versions/A/Frameworks/ImageIO.framework/Versions/A/Resources/libPng.dylib
ApplicationServices.framework/Versions/A/Frameworks/ImageIO.framework/Versions/A/Resources/libRaw.dylib
ApplicationServices.framework/Versions/A/Frameworks/ImageIO.framework/Versions/A/Resources/libTIFF.dylib
Accelerate.framework/Versions/A/Frameworks/vecLib.framework/Versions/A/libBLAS.dylib
Accelerate.framework/Versions/A/Frameworks/vecLib.framework/Versions/A/libLAPACK.dylib
Accelerate.framework/Versions/A/Frameworks/vecLib.framework/Versions/A/libvDSP.dylib
Accelerate.framework/Versions/A/Frameworks/vecLib.framework/Versions/A/libvMisc.dylib
OpenGL.framework/Versions/A/Libraries/libGL.dylib
OpenGL.framework/Versions/A/Libraries/libGLImage.dylib
OpenGL.framework/Versions/A/Libraries/libGLU.dylib
OpenGL.framework/Versions/A/Libraries/libGLProgrammability.dylib
LIST
}

private_frameworks() {
  local name
  for name in Admin AirPortDevices Apple80211 AppleTalk AppleVA BezelServices BluetoothMenu Calculate \
    CoreMediaIOServices DesktopServicesPriv DiskImages DotMacKit DSObjCWrappers FileSync GraphicsAppSupport \
    Install InstallServer IntlPreferences JavaApplicationLauncher KerberosHelper MachineSettings MediaKit \
    MonitorPanel NetworkConfig PasswordServer PrintingPrivate ProKit QuickTimeIIDCDigitizer Slideshow \
    SpeechObjects SyncServicesUI SystemMigration URLMount VideoConference WebKitSecurityHelper; do
    printf '%s.framework/Versions/A/%s\n' "$name" "$name"
  done
}

quicktime_components() {
  local name
  for name in AppleMPEG2Codec AppleVAA ApplePixletVideo AppleH264 AppleMPEG4Decoder AppleMPEG4Encoder \
    AppleGVAHW QuickTimeComponents QuickTimeImporters QuickTimeMPEG QuickTimeMPEG4 QuickTimeStreaming \
    QuickTimeStreamingAuthoring QuickTimeH264 QuickTime3GPP QuickTimeVR QuickTimeFireWireDV \
    QuickTimeUSBVDCDigitizer QuickTimeWebHelper QuickTimeInternetExtras; do
    printf '%s.component/Contents/MacOS/%s\n' "$name" "$name"
  done
}

# Placeholder applications: "folder<TAB>name".
applications() {
  cat <<'LIST'
./Applications	Address Book
./Applications	AppleScript/Script Editor
./Applications	Automator
./Applications	Calculator
./Applications	Chess
./Applications	Dashboard
./Applications	Dictionary
./Applications	DVD Player
./Applications	Font Book
./Applications	iCal
./Applications	iChat
./Applications	Image Capture
./Applications	Internet Connect
./Applications	iSync
./Applications	iTunes
./Applications	Mail
./Applications	Preview
./Applications	QuickTime Player
./Applications	Safari
./Applications	Sherlock
./Applications	Stickies
./Applications	System Preferences
./Applications	TextEdit
./Applications/Utilities	Activity Monitor
./Applications/Utilities	AirPort Admin Utility
./Applications/Utilities	Audio MIDI Setup
./Applications/Utilities	ColorSync Utility
./Applications/Utilities	Console
./Applications/Utilities	DigitalColor Meter
./Applications/Utilities	Directory Access
./Applications/Utilities	Disk Utility
./Applications/Utilities	Grab
./Applications/Utilities	Installer
./Applications/Utilities	Keychain Access
./Applications/Utilities	NetInfo Manager
./Applications/Utilities	Network Utility
./Applications/Utilities	Printer Setup Utility
./Applications/Utilities	System Profiler
./Applications/Utilities	Terminal
./System/Library/CoreServices	Dock
./System/Library/CoreServices	Finder
./System/Library/CoreServices	loginwindow
./System/Library/CoreServices	Setup Assistant
./System/Library/CoreServices	Software Update
./System/Library/CoreServices	SystemUIServer
LIST
}

application_records() {
  local folder name mode file program
  while IFS=$'\t' read -r folder name; do
    mode=40775 file=100664 program=100775
    [[ $folder == ./System/* ]] && mode=40755 file=100644 program=100755
    if [[ $name == */* ]]; then
      printf '%s\t%s\t0/80\n' "$folder/${name%/*}" "$mode"
      folder=$folder/${name%/*}
      name=${name##*/}
    fi
    printf '%s\t%s\t0/80\n' "$folder/$name.app" "$mode" "$folder/$name.app/Contents" "$mode" \
      "$folder/$name.app/Contents/Info.plist" "$file" "$folder/$name.app/Contents/MacOS" "$mode" \
      "$folder/$name.app/Contents/MacOS/$name" "$program"
  done
}

write_receipt() {
  local volume=$1 package=$2 identifier=$3 version=$4
  local contents="$volume/Library/Receipts/$package.pkg/Contents"
  mkdir -p "$contents/Resources"
  cat > "$contents/Info.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleIdentifier</key>
	<string>$identifier</string>
	<key>CFBundleShortVersionString</key>
	<string>$version</string>
	<key>IFPkgFlagDefaultLocation</key>
	<string>/</string>
	<key>IFPkgFlagRestartAction</key>
	<string>NoRestart</string>
</dict>
</plist>
PLIST
  printf 'pmkrpkg1' > "$contents/PkgInfo"
  cat > "$contents/Archive.bom.txt"
}

write_system_receipts() {
  local volume=$1 version=$2
  {
    cat <<'RECORDS'
./Applications	40775	0/80
./Applications/Utilities	40775	0/80
./Library	40775	0/80
./Library/Application Support	40775	0/80
./Library/Caches	41777	0/80
./Library/Documentation	40775	0/80
./Library/Fonts	40775	0/80
./Library/Logs	40775	0/80
./Library/Logs/Console	41777	0/80
./Library/Preferences	40775	0/80
./Library/Preferences/com.apple.windowserver.plist	100644	0/80
./Library/Receipts	40775	0/80
./Library/StartupItems	40755	0/0
./System	40755	0/0
./System/Library	40755	0/0
./System/Library/Caches	40755	0/0
./System/Library/CoreServices	40755	0/0
./System/Library/CoreServices/SystemVersion.plist	100644	0/0
./System/Library/Extensions	40755	0/0
./System/Library/Frameworks	40755	0/0
./System/Library/PrivateFrameworks	40755	0/0
./System/Library/QuickTime	40755	0/0
./Users	41775	0/80
./Users/Shared	41777	0/0
./private	40755	0/0
./private/etc	40755	0/0
./private/etc/csh.cshrc	100644	0/0
./private/etc/csh.login	100644	0/0
./private/etc/group	100644	0/0
./private/etc/hosts	100644	0/0
./private/etc/motd	100644	0/0
./private/etc/nsswitch.conf	100644	0/0
./private/etc/passwd	100644	0/0
./private/etc/shells	100644	0/0
./private/tmp	41777	0/0
./private/var	40755	0/0
./private/var/db	40755	0/0
./private/var/log	40755	0/0
./private/var/log/system.log	100640	0/80
./private/var/root	40750	0/0
./private/var/run	40775	0/1
./private/var/tmp	41777	0/0
RECORDS
    public_frameworks | framework_records ./System/Library/Frameworks
    private_frameworks | framework_records ./System/Library/PrivateFrameworks
    quicktime_components | framework_records ./System/Library/QuickTime
  } | write_receipt "$volume" BaseSystem com.apple.pkg.BaseSystem "$version"
  applications | application_records | write_receipt "$volume" Essentials com.apple.pkg.Essentials "$version"
}

# Makes every item the receipts list that is not there yet, then gives each
# its recorded mode.
materialize_receipts() {
  local volume=$1 records
  records=$(cat "$volume"/Library/Receipts/*.pkg/Contents/Archive.bom.txt)
  (
    cd "$volume" || exit 1
    awk -F '\t' '$2 ~ /^4/ { printf "%s%c", $1, 0 }' <<< "$records" | xargs -0 mkdir -p
    local path mode owner name
    while IFS=$'\t' read -r path mode owner; do
      [[ $mode == 10* && ! -e $path ]] || continue
      mkdir -p "${path%/*}"
      name=${path##*/}
      if [[ $path == */Contents/Info.plist ]]; then
        name=${path%/Contents/Info.plist}
        name=${name##*/}
        name=${name%.app}
        printf '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n<plist version="1.0">\n<dict>\n\t<key>CFBundleExecutable</key>\n\t<string>%s</string>\n\t<key>CFBundleName</key>\n\t<string>%s</string>\n\t<key>CFBundlePackageType</key>\n\t<string>APPL</string>\n</dict>\n</plist>\n' \
          "$name" "$name" > "$path"
      elif [[ ${mode: -3} == *[1357]* ]]; then
        # A Mach-O header for PowerPC: an executable in a bundle, else a library.
        if [[ $path == *.app/Contents/MacOS/* ]]; then
          printf '\xfe\xed\xfa\xce\x00\x00\x00\x12\x00\x00\x00\x00\x00\x00\x00\x02' > "$path"
        else
          printf '\xfe\xed\xfa\xce\x00\x00\x00\x12\x00\x00\x00\x00\x00\x00\x00\x06' > "$path"
        fi
      else
        : > "$path"
      fi
    done <<< "$records"
    local permissions
    for permissions in $(awk -F '\t' 'NF >= 2 && $2 !~ /^12/ { print substr($2, length($2) - 3) }' <<< "$records" | sort -u); do
      awk -F '\t' -v p="$permissions" 'NF >= 2 && $2 !~ /^12/ && substr($2, length($2) - 3) == p { printf "%s%c", $1, 0 }' \
        <<< "$records" | xargs -0 chmod "$permissions"
    done
  )
}

drift_modes() {
  local volume=$1 path mode
  while IFS=$'\t' read -r path mode; do
    [[ -e $volume/$path ]] && chmod "$mode" "$volume/$path"
  done <<< "$DRIFTED_MODES"
}

# --- Samples ------------------------------------------------------------------

# A sample file of about SIZE bytes of cache-like text.
write_sample() {
  local file=$1 size=$2 line
  mkdir -p "${file%/*}"
  printf -v line '%-63s\n' "cache record of ${file##*/}"
  local block=$line$line$line$line$line$line$line$line
  local text=
  while ((${#text} < size)); do text+=$block; done
  printf '%s' "${text:0:size}" > "$file"
}

write_samples() {
  local volume=$1
  local home=$volume/Users/alice/Library/Caches
  write_sample "$home/com.apple.Safari/Cache.db" 24576
  write_sample "$home/com.apple.Safari/Webpage Previews/2F4D8A7C.png" 6144
  write_sample "$home/com.apple.Safari/Webpage Previews/91B06E3D.png" 5120
  write_sample "$home/com.apple.preferencepanes.cache" 3072
  write_sample "$home/com.apple.iTunes/Album Data.itc" 8192
  write_sample "$home/com.apple.dashboard.client/com.apple.widget.weather" 2048
  write_sample "$home/Metadata/Safari/History/http:%2F%2Fwww.apple.com%2F.webhistory" 1024
  write_sample "$home/Desktop/Desktop Pictures.cache" 4096
  local shared=$volume/Library/Caches
  write_sample "$shared/com.apple.ATS/501/annex.db" 16384
  write_sample "$shared/com.apple.ATS/System/annex_aux" 4096
  write_sample "$shared/com.apple.LaunchServices-0140501.csstore" 12288
  write_sample "$shared/com.apple.IntlDataCache.be.501" 8192
  write_sample "$shared/com.apple.preferencepanes.searchindexcache" 2048
  local system=$volume/System/Library/Caches
  write_sample "$system/com.apple.kernelcaches/kernelcache.A3C8E81F" 65536
  write_sample "$system/com.apple.IntlDataCache.sbdl" 4096
  write_sample "$system/com.apple.bootstamps/37D4E1B8-53C1-4A2F-9E65-7F5C1B02D9A4" 64
}

write_user_preferences() {
  local volume=$1 version=$2 build=$3
  local preferences=$volume/Users/alice/Library/Preferences
  local IFS=.
  local -a parts
  read -r -a parts <<< "$version"
  local stamp=$(((${parts[0]:-10} << 24) | (${parts[1]:-0} << 16) | (${parts[2]:-0} << 8)))
  cat > "$preferences/loginwindow.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>AutoLaunchedApplicationDictionary</key>
	<array/>
	<key>BuildVersionStampAsString</key>
	<string>$build</string>
	<key>SystemVersionStampAsNumber</key>
	<integer>$stamp</integer>
	<key>SystemVersionStampAsString</key>
	<string>$version</string>
</dict>
</plist>
PLIST
  cat > "$preferences/.GlobalPreferences.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>AppleLanguages</key>
	<array>
		<string>en</string>
		<string>ja</string>
		<string>fr</string>
		<string>de</string>
	</array>
	<key>AppleLocale</key>
	<string>en_US</string>
</dict>
</plist>
PLIST
}

make_home() {
  local volume=$1 home=$1/Users/alice
  mkdir -p "$home"/{Desktop,Documents,Movies,Music,Pictures,Sites} "$home/Public/Drop Box" \
    "$home"/Library/{"Application Support",Caches,Favorites,Fonts,Keychains,Logs,Preferences}
  chmod 755 "$home" "$home/Public" "$home/Sites"
  chmod 700 "$home"/{Desktop,Documents,Library,Movies,Music,Pictures}
  chmod 733 "$home/Public/Drop Box"
}

# Host files the host's programs need inside the sandbox. The library cache,
# Debian's alternatives (awk is one) and the font configuration are bound
# from the host at every start (sandbox.sh); here they get their mount points.
# The time zone and the name servers are copies, refreshed at every start and
# replaced atomically, since another sandbox may be reading them.
readonly HOST_BOUND_FILES="ld.so.cache"
readonly HOST_BOUND_FOLDERS="alternatives fonts"

refresh_host_files() {
  local volume=$1
  local etc=$volume/private/etc name
  for name in $HOST_BOUND_FILES; do
    [[ -e /etc/$name && ! -e $etc/$name ]] && : > "$etc/$name"
  done
  for name in $HOST_BOUND_FOLDERS; do
    [[ -d /etc/$name ]] && mkdir -p "$etc/$name"
  done
  if [[ -e /etc/localtime && $(readlink /etc/localtime) != $(readlink "$etc/localtime") ]]; then
    cp -P /etc/localtime "$etc/.localtime.$$" && mv -f "$etc/.localtime.$$" "$etc/localtime"
  fi
  mkdir -p "$volume/private/var/run"
  if [[ -r /etc/resolv.conf ]] && ! cmp -s /etc/resolv.conf "$volume/private/var/run/resolv.conf"; then
    cp -L /etc/resolv.conf "$volume/private/var/run/.resolv.conf.$$" 2> /dev/null &&
      mv -f "$volume/private/var/run/.resolv.conf.$$" "$volume/private/var/run/resolv.conf"
  fi
  [[ -L $etc/resolv.conf ]] || ln -sfn /var/run/resolv.conf "$etc/resolv.conf"
  return 0
}

# --- Commands -----------------------------------------------------------------

is_volume() {
  [[ -f $1/System/Library/CoreServices/SystemVersion.plist && -f $1/private/etc/passwd ]]
}

# Copies the built Applications folder (the bundle and the uninstaller) into
# the volume, replacing what an earlier install left, and writes the receipt
# Varnolt.pkg for it.
install_programs() {
  local volume=$1 build=$2
  local applications=$build/Applications
  if [[ ! -d $applications ]]; then
    echo "vrnsim: no built programs in $applications (build first, or pass --build DIR)" >&2
    return 1
  fi
  local item
  for item in "$applications"/*; do
    rm -rf "$volume/Applications/${item##*/}"
    cp -R --preserve=mode,timestamps "$item" "$volume/Applications/"
  done
  (
    cd "$volume" || exit 1
    find ./Applications -mindepth 1 \( -path './Applications/Varnolt*' -o -path './Applications/Uninstall Varnolt*' \) \
      \( -type d -o -type f \) -printf '%y\t%m\t%p\n' | sort -t $'\t' -k3 \
      | awk -F '\t' '{ printf "%s\t%s%04d\t0/80\n", $3, ($1 == "d" ? "4" : "10"), $2 }'
  ) | write_receipt "$volume" Varnolt com.halcyne.pkg.Varnolt 4.7.4
}

create_volume() {
  local volume=$1 version=$2 password=$3 build_dir=$4 memory=$5 with_programs=$6
  [[ $version =~ ^10\.[0-4](\.[0-9]+)?$ ]] || fail "--version takes a Mac OS X release from 10.0 to 10.4 (e.g. 10.4.11), not \"$version\""
  [[ $memory =~ ^[1-9][0-9]*$ ]] || fail "--memory takes a size in MB, not \"$memory\""
  [[ $password == *$'\n'* || -z $password ]] && fail "the password must be one line, not empty"
  if [[ -e $volume ]] && [[ -n $(ls -A "$volume" 2> /dev/null) ]]; then
    fail "$volume exists and is not empty; remove it or choose another folder"
  fi
  mkdir -p "$volume" || fail "cannot create $volume"
  local facts build year darwin
  facts=$(release_facts "$version")
  read -r build year darwin <<< "$facts"

  cp -R "$SIM_DIR/skeleton/." "$volume/"
  mkdir -p "$volume"/{Applications,Library,System/Library/CoreServices,Users/Shared} \
    "$volume"/private/{etc,tmp/.X11-unix,var/db/vrnsim,var/log,var/root,var/run,var/tmp} \
    "$volume/Library/Logs/Console/501"
  ln -s private/etc "$volume/etc"
  ln -s private/tmp "$volume/tmp"
  ln -s private/var "$volume/var"

  write_system_version "$volume" "$version" "$build" "$year"
  write_kernel "$volume" "$darwin" "$memory"
  set_password "$volume" alice "$password"
  write_system_receipts "$volume" "$version"
  materialize_receipts "$volume"
  drift_modes "$volume"
  chmod 1777 "$volume/private/tmp/.X11-unix"
  make_home "$volume"
  write_user_preferences "$volume" "$version" "$build"
  write_samples "$volume"
  printf 'alice\t%s\n' "$(LC_ALL=C date '+%a %b %e %H:%M:%S')" > "$volume/private/var/log/lastlog.sim"
  : > "$volume/private/var/log/restarts"
  printf '%s mac loginwindow[102]: Mac OS X Version %s (Build %s)\n' \
    "$(LC_ALL=C date '+%b %e %H:%M:%S')" "$version" "$build" > "$volume/Library/Logs/Console/501/console.log"
  refresh_host_files "$volume"
  if ((with_programs)); then
    install_programs "$volume" "$build_dir" || echo "vrnsim: the volume has no Varnolt" >&2
  fi
  return 0
}
