# Bash completion for tarvelon: the long options, the letters of a format
# style after --format=, the DOS keywords after a '/', and file names.
# Installed as share/bash-completion/completions/tarvelon; to try it by hand:
#   source completion/tarvelon.bash

# The long options; those that take a value end in '='. Kept in step with
# the program's table (tarvelon --help lists the same), which a test checks.
_tarvelon_long_options="--box --quick --no-braces --side --normal --number
--extra-lines --index --index-excluding --tree --tree-modules --callers
--depth= --start= --graph= --format
--format= --check --diff --in-place --no-backup --no-banner --screen --file
--output= --html --pdf --paper= --no-wait --ascii --colour --colour=
--color --color= --width= --tabs= --page= --pause= --exclude= --stdin-name=
--charset= --help --version"

# The DOS keywords offered after a '/' (beside the paths that begin there).
_tarvelon_dos_options="/PRINT /Q /SIDE /NORMAL /NUMBER /X /INDEX /INDEXC
/TREE /TREEM /FORMAT /JOVARK /S /F /A /PAUSE /PAGE"

# The next letters of a format text: an optional indentation digit, the
# main letter (its low five bits: brace placement, a blank before a call's
# parenthesis, else bodies, blank lines), the declaration vowel, the extra
# letter (copy blank lines, strip comment blanks, case-label columns), and
# an indentation digit last when there was none first.
_tarvelon_style_next() {
    local typed=$1 letters=${1#[0-9]} next="" c
    case ${#letters} in
        0)
            if [ "$letters" = "$typed" ]; then next="1 2 3 4 5 6 7 8 9"; fi
            next="$next a b c d e f g h i j k l m n o p q r s t u v w x y z" ;;
        1) next="a e i o u" ;;
        2) next="a b c d e f g h i j k l m n o" ;;
        3) if [ "$letters" = "$typed" ]; then next="1 2 3 4 5 6 7 8 9"; fi ;;
    esac
    for c in $next; do printf '%s\n' "$typed$c"; done
}

_tarvelon() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=""
    [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD-1]}
    COMPREPLY=()

    # Bash splits --name=value at the '=' when '=' is one of its word
    # breaks: the word is then "=" or the value, and the name stands before.
    local name="" value="" prefix=""
    if [ "$cur" = "=" ] && [[ $prev == --* ]]; then
        name=$prev value=""
    elif [ "$prev" = "=" ] && [ "$COMP_CWORD" -gt 1 ] && [[ ${COMP_WORDS[COMP_CWORD-2]} == --* ]]; then
        name=${COMP_WORDS[COMP_CWORD-2]} value=$cur
    elif [[ $cur == --*=* ]]; then
        name=${cur%%=*} value=${cur#*=} prefix="$name="
    fi

    if [ -n "$name" ]; then
        case $name in
            --format)
                compopt -o nospace 2>/dev/null
                mapfile -t COMPREPLY < <(_tarvelon_style_next "$value")
                ;;
            --colour|--color)
                mapfile -t COMPREPLY < <(compgen -W "0 1 2 3 4 5 6 7 8 9" -- "$value") ;;
            --paper)
                mapfile -t COMPREPLY < <(compgen -W "a4 letter" -- "$value") ;;
            --charset)
                mapfile -t COMPREPLY < <(compgen -W "utf-8 cp437" -- "$value") ;;
            --graph)
                mapfile -t COMPREPLY < <(compgen -W "dot json" -- "$value") ;;
            --output|--exclude)
                compopt -o filenames 2>/dev/null
                mapfile -t COMPREPLY < <(compgen -f -- "$value") ;;
            *) ;;
        esac
        if [ -n "$prefix" ]; then
            local i
            for i in "${!COMPREPLY[@]}"; do COMPREPLY[i]="$prefix${COMPREPLY[i]}"; done
        fi
        return 0
    fi

    # The value of an option written as the next word.
    case $prev in
        --paper)
            mapfile -t COMPREPLY < <(compgen -W "a4 letter" -- "$cur")
            return 0 ;;
        -o|--output|--exclude)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return 0 ;;
        --charset)
            mapfile -t COMPREPLY < <(compgen -W "utf-8 cp437" -- "$cur")
            return 0 ;;
        --graph)
            mapfile -t COMPREPLY < <(compgen -W "dot json" -- "$cur")
            return 0 ;;
        --width|--tabs|--page|--pause|--stdin-name|--depth|--start)
            return 0 ;;
    esac

    case $cur in
        --*)
            mapfile -t COMPREPLY < <(compgen -W "$_tarvelon_long_options" -- "$cur")
            # An option that takes a value goes on with it, without a blank.
            if [ ${#COMPREPLY[@]} -eq 1 ] && [[ ${COMPREPLY[0]} == *= ]]; then
                compopt -o nospace 2>/dev/null
            fi
            return 0 ;;
        -)
            COMPREPLY=(-o -h -i -)
            mapfile -t -O ${#COMPREPLY[@]} COMPREPLY < <(compgen -W "$_tarvelon_long_options" -- "$cur")
            return 0 ;;
    esac

    # File names and folders; after a '/' also the DOS keywords, in the
    # case that was typed.
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    if [[ $cur == /* && $cur != /*/* ]]; then
        local word upper=${cur^^}
        for word in $_tarvelon_dos_options; do
            if [[ $word == "$upper"* ]]; then
                if [[ $cur == *[a-z]* ]]; then word=${word,,}; fi
                COMPREPLY+=("$cur${word:${#cur}}")
            fi
        done
    fi
    return 0
}

complete -F _tarvelon tarvelon
