#!/usr/bin/env bash
# Runs the menu entry's launcher as `cmake --install` writes it, with a
# stand-in for the program, against what a user's folder may hold: the help
# page goes there, follows a newer installed page but keeps the user's
# edits otherwise, and whatever stops the copy, the program still starts and
# the launcher prints nothing.
#   launcher_test.sh CMAKE RES_DESKTOP_DIR
set -u
cmake=$1
source_dir=$2
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
chmod 755 "$tmp"

prefix=$tmp/prefix
"$cmake" -DCMAKE_INSTALL_PREFIX="$prefix" -DSELVANTORA_SOURCE="$source_dir" \
    -DSELVANTORA_OUT="$tmp/out" -DSELVANTORA_BINDIR=bin -DSELVANTORA_LIBEXECDIR=libexec \
    -DSELVANTORA_DATADIR=share -DSELVANTORA_MANDIR=share/man -DPROJECT_VERSION=0 \
    -P "$source_dir/install_configured.cmake" >/dev/null || { echo "FAILED: installing the launcher"; exit 1; }
launcher=$prefix/libexec/selvantora/selvantora-launch
installed_page=$prefix/share/selvantora/selvantorahelp.html
mkdir -p "$prefix/bin" "${installed_page%/*}" "$tmp/elsewhere"
# The stand-in notes where it was started.
cat >"$prefix/bin/selvantora" <<'STANDIN'
#!/bin/sh
pwd >"$STARTED_IN"
STANDIN
chmod 755 "$prefix/bin/selvantora"
install_page() { printf '%s\n' "$1" >"$installed_page"; }

# Root writes where file modes forbid it, so as root the launcher runs as an
# ordinary user, as it does from a menu.
as_user=()
if [ "$(id -u)" = 0 ]; then as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi
failures=0 failed=
fail() { echo "  FAILED: $*"; failed=1; }

# Starts the launcher from another folder; the program must start and the
# launcher must print nothing.
start() {
    [ "${#as_user[@]}" = 0 ] || chown -R 65534:65534 "$home" "$tmp/log"
    rm -f "$tmp/log/started"
    (cd "$tmp/elsewhere" && "${as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin \
        STARTED_IN="$tmp/log/started" ${data_home:+XDG_DATA_HOME="$data_home"} \
        "$launcher" >"$tmp/log/out" 2>"$tmp/log/err")
    [ -f "$tmp/log/started" ] || fail "the program was not started"
    if [ -s "$tmp/log/out" ] || [ -s "$tmp/log/err" ]; then
        fail "the launcher printed: $(cat "$tmp/log/out" "$tmp/log/err")"
    fi
}
edit() { printf '%s\n' "$1" >"$page"; }
trim() {
    local s=$1
    s=${s#"${s%%[! ]*}"}
    printf '%s' "${s%"${s##*[! ]}"}"
}

# Each case starts from an empty home with "page 1" installed, runs what
# "before" says, starts the launcher once more and looks at the page the
# folder then holds ("-": not looked at) and where the program started.
# name                                      | before                                                   | page   | started in
cases=$(cat <<'TABLE'
the first start copies the page             | :                                                        | page 1 | folder
XDG_DATA_HOME holds the folder              | data_home=$home/data; set_folder "$data_home/selvantora"  | page 1 | folder
an edited page survives a restart           | start; edit mine                                         | mine   | folder
a newer installed page replaces an edit     | start; edit mine; install_page "page 2"                  | page 2 | folder
a deleted page comes back                   | start; rm "$page"                                        | page 1 | folder
a page from before the launcher kept count  | mkdir -p "$folder"; edit "page 0"                        | page 1 | folder
a read-only folder and page                 | start; install_page "page 2"; chmod 444 "$page"; chmod 555 "$folder" | page 1 | folder
a page that links to nowhere                | mkdir -p "$folder"; ln -s "$tmp/nowhere/page" "$page"    | -      | folder
a file where the folder belongs             | mkdir -p "${folder%/*}"; : >"$folder"                    | -      | elsewhere
TABLE
)
set_folder() { folder=$1; page=$folder/selvantorahelp.html; }
while IFS='|' read -r name before want_page want_dir; do
    name=$(trim "$name") want_page=$(trim "$want_page") want_dir=$(trim "$want_dir")
    echo "$name"
    failed=
    [ -d "$tmp/home" ] && chmod -R u+w "$tmp/home"
    rm -rf "${tmp:?}/home" "${tmp:?}/log"
    mkdir -p "$tmp/home" "$tmp/log"
    home=$tmp/home data_home=
    set_folder "$home/.local/share/selvantora"
    install_page "page 1"
    eval "$before"
    start
    case $want_dir in folder) want_dir=$folder ;; elsewhere) want_dir=$tmp/elsewhere ;; esac
    [ ! -f "$tmp/log/started" ] || [ "$(cat "$tmp/log/started")" = "$want_dir" ] ||
        fail "the program started in $(cat "$tmp/log/started"), not in $want_dir"
    if [ "$want_page" != - ] && [ "$(cat "$page" 2>/dev/null)" != "$want_page" ]; then
        fail "the folder's page reads \"$(cat "$page" 2>/dev/null)\", not \"$want_page\""
    fi
    [ -z "$failed" ] || failures=$((failures + 1))
done <<<"$cases"
[ "$failures" = 0 ] || { echo "$failures of $(grep -c . <<<"$cases") cases failed"; exit 1; }
echo "the launcher started the program quietly in every case"
