#!/bin/sh
# Stands in for calcul-session to show that the monkey catches each kind of
# fault: it answers the queries as the runner does, for a main window alone,
# and after 20 answers to "state" breaks the rule named by MONKEY_FAKE:
# mode, dialogs, result, exit, sanitizer, hang or refuse.
states=0
listing() {
    if [ "$states" -gt 20 ]; then
        case "$MONKEY_FAKE" in
        dialogs)
            echo 'Button 1 225 38 60 28 "OK"'
            echo 'Frame 10000 90 30 327 206 "About"'
            echo 'Button 6 255 194 60 28 "~Oui"'
            echo 'Frame 0 156 178 328 124 "Question"' ;;
        result)
            echo 'EntryField 212 46 128 232 26 "1.000000000000000000000000000000000000000e+10000"'
            echo 'Frame 201 6 8 312 200 "Calcul"' ;;
        esac
    fi
    echo 'Principale 32776 74 104 492 252 ""'
    echo 'Menu 32773 74 356 492 20 ""'
    echo 'TitleBar 32771 94 376 472 20 "Calcul"'
    echo 'SysMenu 32770 74 376 20 20 ""'
    echo 'Frame 0 70 100 500 300 "Calcul"'
    echo
}
while IFS= read -r line; do
    case "$line" in
    state)
        states=$((states + 1))
        if [ "$states" -gt 20 ]; then
            case "$MONKEY_FAKE" in
            mode) echo "hypote=2 x=0 y=0 resultat=0"; continue ;;
            exit) exit 1 ;;
            sanitizer)
                echo "==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010" >&2
                exit 1 ;;
            hang) while :; do :; done ;;
            refuse)
                echo "calcul-session: line $states: no push button 230 in the active window" >&2
                exit 2 ;;
            esac
        fi
        echo "hypote=0 x=0 y=0 resultat=0" ;;
    windows) listing ;;
    beeps|text*) echo ;;
    esac
done
echo "calcul-session: the program is still running" >&2
exit 3
