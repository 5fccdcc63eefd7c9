# Sourced by the shell scripts of scripts/.
#
# habits_help "$@": with -h or --help first, prints the script's header (the comment
# lines after the first line) and exits 0.
habits_help() {
  case "${1:-}" in
  -h | --help)
    awk 'NR == 1 { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$0"
    exit 0
    ;;
  esac
}

# habits_count NAME VALUE: exits with status 2 unless VALUE is a whole number of at least 1.
habits_count() {
  if ! [[ "$2" =~ ^[1-9][0-9]*$ ]]; then
    echo "$(basename "$0"): $1 wants a whole number of at least 1, got '$2'" >&2
    exit 2
  fi
}
