# Shared by the scripts that make and check release files. Source it.

# The version the project builds, from CMakeLists.txt.
release_version() {
    local version
    version=$(sed -n 's/^project(selvantora VERSION \([0-9.]*\) .*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../CMakeLists.txt")
    [ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; return 1; }
    echo "$version"
}

# Exports SOURCE_DATE_EPOCH, the time every packaged file carries: as given,
# or the last commit's, so two builds of one commit give the same bytes.
release_epoch() {
    if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
        SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || {
            echo "not a git clone: set SOURCE_DATE_EPOCH" >&2
            return 1
        }
    fi
    export SOURCE_DATE_EPOCH
}
