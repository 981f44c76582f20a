# Sourced by the set-up scripts: makes sure the Debian packages named in "$@" are
# installed, installing them when run as root, otherwise saying what to install.
# A name with ":arm64" needs that foreign architecture, which is added on the way.
kelvane_need_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    if [[ " ${missing[*]}" == *:arm64* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
      dpkg --add-architecture arm64
    fi
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Missing Debian packages; install them with:" >&2
    [[ " ${missing[*]}" == *:arm64* ]] && echo "  sudo dpkg --add-architecture arm64 && sudo apt-get update" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
}

# What the program alone builds with (tools/demo, configured without the tests), and what
# every build with the tests needs besides: the test of the daily update downloads with curl
# from a server of its own in python3.
KELVANE_PROGRAM_PACKAGES=(cmake ninja-build g++ zlib1g-dev)
KELVANE_BUILD_PACKAGES=("${KELVANE_PROGRAM_PACKAGES[@]}" libgtest-dev curl python3)
