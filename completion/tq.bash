# bash completion for tq: the options before the source name and their values, then the
# source (a .tq file or a folder on the way to one), then the parameters (file names).
# Installed as share/bash-completion/completions/tq; bash-completion loads it on first use.

# What each option takes: '' nothing, '<file>' a file name, '<dir>' a folder, '<text>' free
# text (nothing to offer), or the words it accepts, separated by spaces. An option is one line
# here.
declare -gA _tq_option_takes=(
  [--output]='<file>'
  [-o]='<file>'
  [--depfile]='<file>'
  [--target]='<text>'
  [--charset]='utf-8 utf8 windows-1252 cp1252 auto'
  [--fatal-warnings]=''
  [--quiet]=''
  [-q]=''
  [--define]='<text>'
  [-D]='<text>'
  [--message-format]='classic gnu'
  [--strict]=''
  [--include-dir]='<dir>'
  [-I]='<dir>'
  [--newline]='crlf lf'
  [--no-markers]=''
  [--help]=''
  [--version]=''
  [--]=''
)

# COMPREPLY for the value of option $1 that starts with $2; each offer is prefixed with $3
# (the "--name=" of a word that bash did not break at "=").
_tq_values() {
  local takes=${_tq_option_takes[$1]-} prefix=${3-} word
  COMPREPLY=()
  case $takes in
    '<file>')
      compopt -o filenames 2> /dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$2")
      ;;
    '<dir>')
      compopt -o filenames 2> /dev/null
      mapfile -t COMPREPLY < <(compgen -d -- "$2")
      ;;
    '<text>' | '') ;;
    *)
      for word in $(compgen -W "$takes" -- "$2"); do
        COMPREPLY+=("$prefix$word")
      done
      ;;
  esac
}

_tq() {
  local cur=${COMP_WORDS[COMP_CWORD]} word i=1 ended=0
  # Walk the words before the current one: options (with their values), "--", the source.
  while ((i < COMP_CWORD)); do
    word=${COMP_WORDS[i]}
    if ((ended)) || [[ $word != -?* ]]; then
      # The source is given: a parameter, often a file name.
      compopt -o default 2> /dev/null
      COMPREPLY=()
      return
    fi
    if [[ $word == -- ]]; then
      ended=1
      ((i += 1))
      continue
    fi
    if [[ ${COMP_WORDS[i + 1]-} == = ]]; then
      # "--name=value" that bash broke at "=" into three words.
      if ((i + 1 == COMP_CWORD)); then
        _tq_values "$word" ""
        return
      fi
      if ((i + 2 == COMP_CWORD)); then
        _tq_values "$word" "$cur"
        return
      fi
      ((i += 3))
      continue
    fi
    if [[ $word != *=* && -n ${_tq_option_takes[$word]-} ]]; then
      if ((i + 1 == COMP_CWORD)); then
        _tq_values "$word" "$cur"
        return
      fi
      ((i += 2))
      continue
    fi
    ((i += 1))
  done

  if ((!ended)) && [[ $cur == --*=* ]]; then
    _tq_values "${cur%%=*}" "${cur#*=}" "${cur%%=*}="
  elif ((!ended)) && [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "${!_tq_option_takes[*]}" -- "$cur")
  else
    compopt -o filenames 2> /dev/null
    mapfile -t COMPREPLY < <(compgen -f -X '!*.tq' -- "$cur"; compgen -d -- "$cur")
  fi
}

complete -F _tq tq
