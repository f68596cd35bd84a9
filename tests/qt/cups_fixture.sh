#!/usr/bin/env bash
# A private CUPS server for the print tests: its own configuration, spool and
# socket under DIR, so a cupsd already running on the machine is neither used
# nor disturbed. It has one queue, PDF, on the cups-pdf backend, which is the
# default destination.
#
#   cups_fixture.sh start DIR OWNER_PID   starts cupsd; prints the socket to give
#                                         libcups as CUPS_SERVER. cupsd is ended
#                                         when OWNER_PID ends, should stop never come.
#   cups_fixture.sh stop DIR              ends that cupsd by its process id.
#
# Exit status 77: CUPS cannot run here (the reason is printed); 1: other errors.
set -uo pipefail

PPD_NAME=lsb/usr/cups-pdf/CUPS-PDF_opt.ppd
PPD_FILE=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

cannot() {
  echo "CUPS cannot run here: $*" >&2
  exit 77
}

# A process that runs (a zombie left to a parent that does not reap counts as ended).
running() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}

end_process() {
  local pid=$1
  running "$pid" || return 0
  kill "$pid" 2>/dev/null
  for _ in $(seq 100); do
    running "$pid" || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
}

start() {
  local dir=$1 owner=$2
  [ "$(id -u)" = 0 ] || cannot "cupsd and the cups-pdf backend need root"
  command -v cupsd >/dev/null || cannot "cupsd is not installed (cups-daemon)"
  command -v lpadmin >/dev/null || cannot "lpadmin is not installed (cups-client)"
  [ -x /usr/lib/cups/backend/cups-pdf ] || cannot "the cups-pdf backend is not installed (printer-driver-cups-pdf)"
  [ -f "$PPD_FILE" ] || cannot "$PPD_FILE is missing"

  mkdir -p "$dir"/{conf/ppd,spool/tmp,cache,state,log} || exit 1
  # The filters run as lp: they must reach the spool.
  chmod 755 "$dir" || exit 1
  local socket=$dir/cups.sock
  cat >"$dir/conf/cupsd.conf" <<EOF
Listen $socket
Browsing Off
WebInterface No
LogLevel info
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  cat >"$dir/conf/cups-files.conf" <<EOF
ServerRoot $dir/conf
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/state/printcap
SystemGroup root
Sandboxing Relaxed
EOF

  cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
  local cupsd=$!
  echo "$cupsd" >"$dir/cupsd.pid"
  # Should the owner end without stop (killed on a time-out), cupsd ends too.
  (
    while running "$owner" && running "$cupsd"; do sleep 1; done
    end_process "$cupsd"
  ) </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/watch.pid"

  export CUPS_SERVER=$socket
  local up=no
  for _ in $(seq 100); do
    if ! running "$cupsd"; then
      cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null
      stop "$dir"
      cannot "cupsd ended at its start"
    fi
    if [ -S "$socket" ] && lpstat -r >/dev/null 2>&1; then
      up=yes
      break
    fi
    sleep 0.1
  done
  if [ $up != yes ]; then
    stop "$dir"
    cannot "cupsd did not answer on $socket"
  fi
  # The driver by its name, as cups-driverd lists it; the file itself should that fail.
  if ! lpadmin -p PDF -v cups-pdf:/ -E -m "$PPD_NAME" 2>/dev/null &&
     ! lpadmin -p PDF -v cups-pdf:/ -E -P "$PPD_FILE"; then
    stop "$dir"
    exit 1
  fi
  if ! lpadmin -d PDF; then
    stop "$dir"
    exit 1
  fi
  echo "$socket"
}

stop() {
  local dir=$1
  local pid
  for file in "$dir/watch.pid" "$dir/cupsd.pid"; do
    [ -f "$file" ] || continue
    pid=$(cat "$file")
    [ -n "$pid" ] && end_process "$pid"
    rm -f "$file"
  done
  return 0
}

case "${1:-}" in
  start) [ $# -eq 3 ] || exit 1; start "$2" "$3" ;;
  stop) [ $# -eq 2 ] || exit 1; stop "$2" ;;
  *) echo "usage: $0 start DIR OWNER_PID | stop DIR" >&2; exit 1 ;;
esac
