# Shared by scripts/test and scripts/demo: install what is missing, build, prepare Wine and an X display.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$ROOT/build
export WINEPREFIX=$BUILD/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

PACKAGES="cmake make g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev googletest
wine wine64 wine32:i386 fonts-wine fonts-liberation xvfb xauth x11-utils imagemagick fp-utils binutils"

ensure_packages() {
  local missing=""
  for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  echo "Installing:$missing"
  local sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
}

build_all() {
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" -j"$(nproc)"
}

ensure_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix in $WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    # Without a window manager Wine draws the title bars itself, so screenshots show them.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -w
  fi
  ensure_font_replacements
  ensure_marlett
}

# Wine draws the caption buttons in the Marlett font; Debian's fonts-wine carries it where this
# Wine does not look, so without it the close box shows an "r". The prefix's own font folder has it.
ensure_marlett() {
  local fonts=$WINEPREFIX/drive_c/windows/Fonts
  [ -e "$fonts/marlett.ttf" ] && return 0
  mkdir -p "$fonts"
  cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
}

# Wine has no Arial or Times New Roman; the metric-compatible Liberation faces stand in, so the
# pages look as a Windows user sees them. Windows 7 draws menus in the dialog face colour, where
# Wine's are white. Done once per prefix, also for an older one.
ensure_font_replacements() {
  local marker=$WINEPREFIX/.corvane-fonts
  [ -f "$marker" ] && return 0
  local key='HKCU\Software\Wine\Fonts\Replacements'
  wine reg add "$key" /v 'Arial' /d 'Liberation Sans' /f >/dev/null 2>&1
  wine reg add "$key" /v 'Times New Roman' /d 'Liberation Serif' /f >/dev/null 2>&1
  local colours='HKCU\Control Panel\Colors'
  wine reg add "$colours" /v ButtonFace /d '240 240 240' /f >/dev/null 2>&1
  wine reg add "$colours" /v Menu /d '240 240 240' /f >/dev/null 2>&1
  wineserver -w
  touch "$marker"
}

# Starts a private Xvfb unless a display is already usable; stops it when the script ends.
ensure_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n=$(( 90 + RANDOM % 400 ))
  while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  trap 'wineserver -k 2>/dev/null || true; kill $XVFB_PID 2>/dev/null || true' EXIT
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  # Without a display every window test would fail for a reason it cannot tell.
  echo "Xvfb did not start on $DISPLAY" >&2
  exit 1
}

# Window tests leave BMP screenshots; PNG copies are easier to look at.
convert_screenshots() {
  local dir=$BUILD/screenshots
  [ -d "$dir" ] || return 0
  for f in "$dir"/*.bmp; do
    [ -e "$f" ] || continue
    convert "$f" "${f%.bmp}.png" && rm -f "$f"
  done
}

# The sample CD in $CD as the program expects it: the catalogue, the item folders and the
# programs side by side; with SAMPLE set, cd-samples/$SAMPLE laid over it and a folder of the
# prefix made the removable drive A:.
prepare_sample_cd() {
  # Wine's WMI cannot identify a machine: the test provider plays a Corvane X100.
  "$ROOT/tools/test_wmi/register-test-wmi" "$BUILD/testwmi.dll" "$ROOT/tools/test_wmi/sample-machine.ini"
  CD=$BUILD/democd
  rm -rf "$CD"
  mkdir -p "$CD/BIN"
  cp -r "$ROOT/cd/." "$CD/"
  if [ -n "${SAMPLE:-}" ]; then
    cp -r "$ROOT/cd-samples/$SAMPLE/." "$CD/"
    mkdir -p "$WINEPREFIX/floppy"
    ln -sfn "$WINEPREFIX/floppy" "$WINEPREFIX/dosdevices/a:"
    wine reg add 'HKLM\Software\Wine\Drives' /v a: /d floppy /f >/dev/null 2>&1
    wineserver -w  # the drive table is read when Wine starts again
    echo "Drive A: is $WINEPREFIX/floppy"
  fi
  cp "$BUILD/INSTALL.EXE" "$CD/"
  # The console launcher, the clean-up tool, the help files, the network tool and the chooser
  # sit in the CD root; the stand-in boot and diskette tools in BIN.
  cp "$BUILD/SHELLRUN.EXE" "$BUILD/RemoveKtlxTmp.exe" "$BUILD/install.chm" "$BUILD/Install2.chm" \
     "$BUILD/LANPREP.EXE" "$BUILD/ossel.exe" "$CD/"
  cp "$BUILD/TESTINST.EXE" "$BUILD/PRIOA.EXE" "$BUILD/PRIOB.EXE" "$BUILD/PRIOC.EXE" "$BUILD/CMOSPUT.EXE" \
     "$BUILD/FLOPPREP.EXE" "$CD/BIN/"
  # The system installs from the hard disk run each item from its copy in C:\KTLXTMP, so the
  # installer lies in every item folder.
  for folder in "$CD"/APPS/*/; do cp "$BUILD/TESTINST.EXE" "$folder"; done
}
