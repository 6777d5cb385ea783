# The run command's arguments as the program is to get them: it runs from another folder than the
# one the command was typed in, so a logbook named relative to that folder is made absolute there,
# whether the file exists yet or not (a name no file has yet starts a new logbook there). The
# program's own reading decides what is a name: any word but an option ("-" followed by something),
# and after "--" every word, also one that starts with "-".
#   logbook_names FOLDER ARGUMENT...   sets the array "names" to the arguments to hand on.
logbook_names() {
  local folder=$1 options=1 arg
  shift
  names=()
  for arg in "$@"; do
    if [[ $options -eq 1 && "$arg" == "--" ]]; then
      options=0
    elif [[ -n "$arg" && "$arg" != /* && ( $options -eq 0 || "$arg" == "-" || "$arg" != -* ) ]]; then
      arg="$folder/$arg"
    fi
    names+=("$arg")
  done
}
