# Sourced by scripts/play, scripts/test, scripts/package and scripts/bootstrap: the steps they share, each saying in one line what
# it does. The tools' own output goes to a log under build/logs/ and is shown only when a step
# fails; the build shows CMake's percentage as it goes.

# Prints "NAME: TEXT" (NAME is the calling script's name).
say() {
  echo "$(basename "$0"): $*"
}

# Shows the end of a failed step's log.
show_log_end() {
  local log=$1
  say "the last lines of $log:"
  tail -n 40 "$log" | sed 's/^/    /'
}

# Runs "cmake ARGS..." (a configure) with its output in build/logs/NAME-configure.log. A build
# folder that an older checkout made for Unix Makefiles is configured afresh for Ninja (its
# cache is dropped and everything in it is built once more): CMake refuses to switch a folder's
# generator in place.
configure_build() {
  mkdir -p build/logs
  local log=build/logs/$(basename "$0")-configure.log
  if cmake "$@" >"$log" 2>&1; then
    return 0
  fi
  if grep -q "Does not match the generator used previously" "$log"; then
    say "the build folder was made for another generator: configuring it afresh"
    if cmake --fresh "$@" >"$log" 2>&1; then
      return 0
    fi
  fi
  say "configuring failed"
  show_log_end "$log"
  return 1
}

# Shows LABEL at PERCENT when it has grown past the caller's `last` (which it updates): on a
# terminal one line rewritten in place, elsewhere (a CI log) a line every STEP percent and at 100.
show_percent() {
  local label=$1 percent=$2 step=$3
  if ((percent <= last)); then
    return
  fi
  if [ -t 1 ]; then
    printf '\r%s: %s %3d%%' "$(basename "$0")" "$label" "$percent"
    last=$percent
  elif ((percent >= last + step || percent == 100)); then
    say "$label $percent%"
    last=$percent
  fi
}

# Ends the terminal's progress line, when show_percent started one.
end_percent_line() {
  if [ -t 1 ] && ((last >= 0)); then
    printf '\n'
  fi
}

# Reads the build's output and prints how far it is: on a terminal one line that updates in
# place, elsewhere (a CI log) a line every tenth.
show_build_progress() {
  local label=$1 percent last=-1 line
  while IFS= read -r line; do
    if [[ $line =~ ^\[\ *([0-9]+)%\] ]]; then
      percent=${BASH_REMATCH[1]}
    elif [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
      percent=$((100 * BASH_REMATCH[1] / BASH_REMATCH[2]))
    else
      continue
    fi
    show_percent "$label" "$percent" 10
  done
  end_percent_line
}

# Reads apt-get's status lines (APT::Status-Fd) and prints how far the download and the
# install are, as show_build_progress prints the build's.
show_apt_progress() {
  local phase="" last=-1 line kind percent label
  while IFS= read -r line; do
    kind=${line%%:*}
    case "$kind" in
      dlstatus) label="downloading" ;;
      pmstatus) label="installing" ;;
      *) continue ;;
    esac
    # The percentage is the third field: "pmstatus:PACKAGE:PERCENT:TEXT".
    percent=$(cut -d: -f3 <<<"$line")
    percent=${percent%%.*}
    [[ $percent =~ ^[0-9]+$ ]] || continue
    if [ "$label" != "$phase" ]; then
      end_percent_line
      phase=$label
      last=-1
    fi
    show_percent "$label" "$percent" 25
  done
  end_percent_line
}

# Runs "cmake --build ARGS..." showing its progress as LABEL, with its output in
# build/logs/NAME-build.log (NAME is the calling script).
build_with_progress() {
  local label=$1
  shift
  mkdir -p build/logs
  local log=build/logs/$(basename "$0")-build.log started=$SECONDS
  if ! cmake --build "$@" 2>&1 | tee "$log" | show_build_progress "$label"; then
    say "the build failed"
    show_log_end "$log"
    return 1
  fi
  say "built in $((SECONDS - started)) s"
}

# The number of compile and test jobs: every core, or VORNEX_JOBS when it is set.
job_count() {
  echo "${VORNEX_JOBS:-$(nproc 2>/dev/null || echo 2)}"
}
