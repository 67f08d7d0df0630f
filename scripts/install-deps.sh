#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running Orvalen Lumora need.
#
# libheif comes from Debian's own bookworm-backports suite (1.19): bookworm's 1.15 crashes the
# whole process on some damaged files and has no memory limits of its own. Everything else comes
# from bookworm.
set -euo pipefail

PACKAGES=(
    build-essential cmake pkg-config
    qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools
    libyuv-dev libde265-dev
    zlib1g-dev libpng-dev libexiv2-dev libseccomp-dev libjpeg62-turbo-dev
    qttranslations5-l10n
    qt5-image-formats-plugins
    imagemagick webp
    fonts-liberation
    xvfb
    openssl
)
BACKPORTS_PACKAGES=(
    libheif-dev libheif1 libheif-plugin-libde265 libheif-plugin-x265 libheif-examples
)
BACKPORTS_LIST=/etc/apt/sources.list.d/lumora-bookworm-backports.sources
MIN_LIBHEIF=1.19

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for p in "${PACKAGES[@]}"; do
    installed "$p" || missing+=("$p")
done
need_backports=0
for p in "${BACKPORTS_PACKAGES[@]}"; do
    installed "$p" || need_backports=1
done
if [ $need_backports -eq 0 ]; then
    version=$(dpkg-query -W -f='${Version}' libheif-dev 2>/dev/null || true)
    dpkg --compare-versions "$version" ge "$MIN_LIBHEIF" || need_backports=1
fi
[ ${#missing[@]} -eq 0 ] && [ $need_backports -eq 0 ] && exit 0

has_backports() {
    grep -rqs -E '^[^#]*bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/
}

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run as root:" >&2
    if ! has_backports; then
        echo "  printf 'Types: deb\\nURIs: http://deb.debian.org/debian\\nSuites: bookworm-backports\\nComponents: main\\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\\n' > $BACKPORTS_LIST" >&2
    fi
    echo "  apt-get update" >&2
    echo "  apt-get install -y --no-install-recommends ${PACKAGES[*]}" >&2
    echo "  apt-get install -y --no-install-recommends -t bookworm-backports ${BACKPORTS_PACKAGES[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if ! has_backports; then
    cat > "$BACKPORTS_LIST" <<'EOF'
# Debian's backports suite for Debian 12, added by Orvalen Lumora's scripts/install-deps.sh
# for libheif 1.19. Packages are taken from it only when asked for with -t bookworm-backports.
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
fi
apt-get update
apt-get install -y --no-install-recommends "${PACKAGES[@]}"
apt-get install -y --no-install-recommends -t bookworm-backports "${BACKPORTS_PACKAGES[@]}"
