# Debian packages the build, the tests and the run need; sourced by
# scripts/test and scripts/run. Installs only what is missing.
BYTROVE_BUILD_PACKAGES="g++ cmake ninja-build ccache pkg-config libgtest-dev libgmock-dev libcurl4-openssl-dev
  libbenchmark-dev libpugixml-dev libexpat1-dev clang libclang-rt-14-dev
  libx11-dev libxtst-dev libcairo2-dev libpango1.0-dev fonts-wqy-microhei"
BYTROVE_TEST_PACKAGES="xvfb x11-utils xdotool iproute2 binutils tzdata python3 openssl libssl-dev"
# bench/history/bench_report.py times bytrove-report beside vnstat;
# scripts/bench-idle measures Debian's vnstatd beside the device.
BYTROVE_BENCH_PACKAGES="vnstat python3 xvfb"
BYTROVE_RUN_PACKAGES="xvfb tzdata x11-utils"
BYTROVE_PACKAGE_PACKAGES="dpkg-dev lintian binutils"

bytrove_install_missing() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null &&
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Starts Xvfb on a free display when none is set; sets DISPLAY and
# BYTROVE_XVFB_PID. The caller stops it with bytrove_stop_display.
bytrove_start_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local fifo
  fifo=$(mktemp -u /tmp/bytrove-xvfb.XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  BYTROVE_XVFB_PID=$!
  local num
  read -r -t 20 num <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$num" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$num"
  echo "Xvfb on $DISPLAY"
}

bytrove_stop_display() {
  if [ -n "${BYTROVE_XVFB_PID:-}" ]; then
    kill "$BYTROVE_XVFB_PID" 2>/dev/null || true
    wait "$BYTROVE_XVFB_PID" 2>/dev/null || true
  fi
}
