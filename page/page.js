'use strict';
// The decoder's rules as the program has them: a field of 8 positions where
// a typed key replaces the digit at the caret (any other key enters 0), a
// paste taken whole or refused with the window's words, and 32 cells in the
// grid's order, red for a set bit.
(function () {
    const DIGITS = 8;
    const BITS = 32;
    const DATA = JSON.parse(document.getElementById('qort5-data').textContent);

    const WORDS = {
        en: {
            title: 'Error Decoder QORT5',
            prompt: 'Enter Error code that apears on QORT5 screen',
            codeLabel: 'Error Code:',
            heading: 'Error table',
            activeHeading: 'Active errors',
            reportHeading: 'Service report',
            codeWord: 'Code',
            copy: 'Copy error report',
            copied: 'Copied.',
            notCopied: 'Not copied: select the report and copy it.',
            print: 'Print',
            noActive: 'No active errors',
            active: '%n active: %1',
            bitNoText: 'bit %1: no text',
            bitOnly: 'bit %1',
            cellName: 'Bit %1',
            bitAndMask: 'Bit %1, %2',
            noText: 'No text',
            severity: 'Severity: %1',
            cause: 'Cause: %1',
            remedy: 'Remedy: %1',
            table: 'Table %1',
            time: 'Time: %1',
            otherTable: 'This link was made for table %1, but this page holds table %2: its texts may differ from the ones meant.',
            badLink: 'The link\'s code "%1" cannot be read: a code is 1 to 8 hexadecimal digits.',
            notPasted: '"%1" was not pasted: %2',
            blankInside: 'a code has no blanks or line breaks inside.',
            notLetterOrDigit: 'a code has only letters and digits.',
            notAscii: 'a code has only the digits 0-9 and A-F.',
            tooManyDigits: 'a code has at most %1 digits.',
            tooManyCharacters: 'a code has at most %1 characters.',
            invalid: '"%1" is an invalid integer',
        },
        de: {
            title: 'Fehlerdecoder QORT5',
            prompt: 'Fehlercode vom QORT5-Bildschirm eingeben',
            codeLabel: 'Fehlercode:',
            heading: 'Fehlertabelle',
            activeHeading: 'Aktive Fehler',
            reportHeading: 'Servicebericht',
            codeWord: 'Code',
            copy: 'Fehlerbericht kopieren',
            copied: 'Kopiert.',
            notCopied: 'Nicht kopiert: Bericht markieren und kopieren.',
            print: 'Drucken',
            noActive: 'Keine aktiven Fehler',
            active: '%n aktiv: %1',
            bitNoText: 'Bit %1: kein Text',
            bitOnly: 'Bit %1',
            cellName: 'Bit %1',
            bitAndMask: 'Bit %1, %2',
            noText: 'Kein Text',
            severity: 'Schweregrad: %1',
            cause: 'Ursache: %1',
            remedy: 'Abhilfe: %1',
            table: 'Tabelle %1',
            time: 'Zeit: %1',
            otherTable: 'Dieser Link wurde für Tabelle %1 erstellt, diese Seite enthält aber Tabelle %2: die Texte können von den gemeinten abweichen.',
            badLink: 'Der Code „%1“ des Links ist nicht lesbar: ein Code hat 1 bis 8 Hexadezimalziffern.',
            notPasted: '„%1“ wurde nicht eingefügt: %2',
            blankInside: 'Ein Code enthält keine Leerzeichen oder Zeilenumbrüche.',
            notLetterOrDigit: 'Ein Code besteht nur aus Buchstaben und Ziffern.',
            notAscii: 'Ein Code hat nur die Ziffern 0-9 und A-F.',
            tooManyDigits: 'Ein Code hat höchstens %1 Ziffern.',
            tooManyCharacters: 'Ein Code hat höchstens %1 Zeichen.',
            invalid: '„%1“ ist keine gültige Zahl',
        },
    };

    // The user's languages in the user's order, as the window takes them.
    function chooseLanguage() {
        const languages = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || 'en'];
        for (const language of languages) {
            const primary = String(language).toLowerCase().split(/[-_]/)[0];
            if (primary in WORDS)
                return primary;
        }
        return 'en';
    }
    const LANGUAGE = chooseLanguage();
    const W = WORDS[LANGUAGE];
    function say(word, ...args) {
        return W[word].replace(/%(\d)/g, (all, n) => String(args[Number(n) - 1]));
    }

    // The rules of the code, as the decoding core has them.
    const HEX = '0123456789abcdefABCDEF';
    const isHexDigit = (c) => c.length === 1 && HEX.includes(c);
    const isLetterOrDigit = (c) => /^[0-9A-Za-z]$/.test(c);
    const parseCode = (digits) => /^[0-9A-Fa-f]{1,8}$/.test(digits) ? parseInt(digits, 16) >>> 0 : null;
    const padded = (digits) => '0'.repeat(DIGITS - digits.length) + digits;
    const maskText = (mask) => '0x' + (mask >>> 0).toString(16).padStart(8, '0');

    function readPastedCode(pasted) {
        // Blanks around a code, the no-break spaces of web pages and PDFs
        // among them, are no part of it.
        const BLANKS = ' \t\r\n\u00a0\u202f\u2007';
        let first = 0;
        let last = pasted.length;
        while (first < last && BLANKS.includes(pasted[first]))
            ++first;
        while (last > first && BLANKS.includes(pasted[last - 1]))
            --last;
        const text = pasted.slice(first, last);
        if (text === '')
            return { kind: 'nothing' };
        if ([...text].some((c) => BLANKS.includes(c)))
            return { kind: 'refused', text, why: 'blankInside' };
        if ([...text].some((c) => c.codePointAt(0) >= 0x80))
            return { kind: 'refused', text, why: 'notAscii' };
        if (![...text].every(isLetterOrDigit))
            return { kind: 'refused', text, why: 'notLetterOrDigit' };
        // A code as C and the terminal's --scan write it.
        const digits = /^0[xX][0-9A-Fa-f]+$/.test(text) ? text.slice(2) : text;
        if (digits.length > DIGITS)
            return { kind: 'refused', text, why: [...digits].every(isHexDigit) ? 'tooManyDigits' : 'tooManyCharacters' };
        if (parseCode(digits) === null)
            return { kind: 'letters', text: digits };
        return { kind: 'code', text: padded(digits) };
    }

    // As the window echoes a refused paste: at most 40 bytes of UTF-8, cut at
    // a character, and no control character as it is.
    function echoed(text) {
        const ECHO_BYTES = 40;
        const encoder = new TextEncoder();
        let shown = text;
        if (encoder.encode(text).length > ECHO_BYTES) {
            shown = '';
            let bytes = 0;
            for (const c of text) {
                bytes += encoder.encode(c).length;
                if (bytes > ECHO_BYTES)
                    break;
                shown += c;
            }
            shown += '...';
        }
        let safe = '';
        for (const c of shown) {
            const point = c.codePointAt(0);
            if ((point < 0x20 && c !== '\t') || point === 0x7f)
                safe += '\\x' + point.toString(16).padStart(2, '0');
            else if (point >= 0x80 && point < 0xa0)
                safe += '\\u00' + point.toString(16);
            else
                safe += c;
        }
        return safe;
    }

    function refusal(pasted) {
        const why = pasted.why === 'tooManyDigits' || pasted.why === 'tooManyCharacters' ? say(pasted.why, DIGITS) : say(pasted.why);
        return say('notPasted', echoed(pasted.text), why);
    }

    // The code with one bit flipped over the shown digits: the others keep
    // their case, a new letter takes the case of the code's letters.
    function withBitToggled(digits, bit) {
        const lower = /[a-f]/.test(digits);
        const upper = /[A-F]/.test(digits);
        const names = lower && !upper ? '0123456789abcdef' : '0123456789ABCDEF';
        const at = DIGITS - 1 - (bit >> 2);
        const value = isHexDigit(digits[at]) ? parseInt(digits[at], 16) : 0;
        return digits.slice(0, at) + names[value ^ (1 << (bit % 4))] + digits.slice(at + 1);
    }

    // One code's report as the terminal prints it (--decode).
    function detailLine(name, value) {
        if (!value)
            return '';
        return '  ' + name + ': ' + value.replace(/\r\n|\r|\n/g, '\n    ') + '\n';
    }
    function plainReport(digits, value) {
        let out = digits + '\n';
        let any = false;
        for (let bit = 0; bit < BITS; ++bit) {
            if (!((value >>> bit) & 1))
                continue;
            any = true;
            const error = DATA.errors[bit];
            out += bit + ' ' + maskText(2 ** bit);
            if (!error || error.text === null)
                out += ' (no text)';
            else if (error.text !== '')
                out += ' ' + error.text;
            out += '\n';
            if (error)
                out += detailLine('severity', error.severity) + detailLine('cause', error.cause) + detailLine('remedy', error.remedy);
        }
        return any ? out : out + 'No active errors\n';
    }

    const definedText = (bit) => (DATA.errors[bit] ? DATA.errors[bit].text : null);
    function spokenSummary(value) {
        const texts = [];
        for (let bit = 0; bit < BITS; ++bit) {
            if (!((value >>> bit) & 1))
                continue;
            const text = definedText(bit);
            texts.push(text === null ? say('bitNoText', bit) : text === '' ? say('bitOnly', bit) : text);
        }
        // Replaced by functions: a text may hold "$&", which a replacement string would expand.
        return texts.length ? W.active.replace('%n', () => texts.length).replace('%1', () => texts.join('; ')) : W.noActive;
    }
    // Severity, cause and remedy of a bit, in the page's words.
    function definitionLines(bit) {
        const error = DATA.errors[bit];
        const lines = [];
        if (error) {
            for (const name of ['severity', 'cause', 'remedy']) {
                if (error[name])
                    lines.push({ name, line: say(name, error[name].replace(/\r\n?/g, '\n')) });
            }
        }
        return lines;
    }

    const $ = (id) => document.getElementById(id);
    const field = $('code');
    const grid = $('grid');
    const details = $('details');
    const notice = $('notice');
    const summary = $('summary');
    const list = $('active-list');
    const report = $('report');

    // A phone's keyboard in capitals, without corrections (attributes that
    // HTML's validators do not know yet).
    field.setAttribute('autocapitalize', 'characters');
    field.setAttribute('autocorrect', 'off');

    // The page in the user's language.
    document.documentElement.lang = LANGUAGE;
    document.title = W.title;
    for (const element of document.querySelectorAll('[data-word]'))
        element.textContent = W[element.dataset.word];

    // The grid: bit 0 top-left, bit 31 bottom-right, in reading order; each
    // cell a check box named by its text.
    const cells = [];
    for (let bit = 0; bit < BITS; ++bit) {
        const cell = document.createElement('label');
        cell.className = 'cell';
        const box = document.createElement('input');
        box.type = 'checkbox';
        box.id = 'bit' + bit;
        box.dataset.bit = bit;
        const caption = document.createElement('span');
        const text = definedText(bit);
        caption.textContent = text || '';
        if (!text)
            box.setAttribute('aria-label', say('cellName', bit));
        const tip = [text === null ? W.noText : text, say('bitAndMask', bit, maskText(2 ** bit))]
            .concat(definitionLines(bit).map((entry) => entry.line));
        // On the check box: its tooltip and its accessible description.
        box.title = tip.filter((line) => line !== '').join('\n');
        cell.append(box, caption);
        grid.append(cell);
        cells.push({ cell, box });
    }
    function showDetails(bit) {
        details.textContent = cells[bit].box.title;
    }

    // The field's state: its 8 characters, and the code the grid shows.
    let gridDigits = '00000000';
    let gridValue = 0;
    const undoStack = [];
    const redoStack = [];
    let summaryTimer = 0;
    // What the field showed after the last change this script made.
    let lastShown = field.value;

    function showNotice(text) {
        notice.textContent = text;
        notice.hidden = !text;
    }

    function setField(text, caret, undoable) {
        if (text === field.value)
            return;
        if (undoable) {
            undoStack.push({ text: field.value, caret: field.selectionStart });
            redoStack.length = 0;
        }
        field.value = text;
        field.setSelectionRange(caret, caret);
        onCodeChanged(true);
    }

    function onCodeChanged(byUser) {
        const digits = field.value;
        lastShown = digits;
        const value = parseCode(digits);
        field.classList.toggle('invalid', value === null);
        if (value === null) {
            // The grid keeps the last code it showed.
            showNotice(say('invalid', '$' + digits));
            return;
        }
        showNotice('');
        gridDigits = digits;
        gridValue = value;
        for (let bit = 0; bit < BITS; ++bit) {
            const on = ((value >>> bit) & 1) === 1;
            cells[bit].box.checked = on;
            cells[bit].cell.classList.toggle('on', on);
        }
        showActiveErrors(digits, value);
        if (byUser)
            updateLink(digits);
        clearTimeout(summaryTimer);
        // Told once the user pauses, as the window tells a screen reader.
        summaryTimer = setTimeout(() => { summary.textContent = spokenSummary(gridValue); }, 500);
    }

    function showActiveErrors(digits, value) {
        $('report-code').textContent = digits;
        list.replaceChildren();
        for (let bit = 0; bit < BITS; ++bit) {
            if (!((value >>> bit) & 1))
                continue;
            const item = document.createElement('li');
            item.dataset.bit = bit;
            const head = document.createElement('span');
            const text = definedText(bit);
            const part = (className, content) => {
                const span = document.createElement('span');
                span.className = className;
                span.textContent = content;
                return span;
            };
            head.append(part('bit', String(bit)), ' ', part('mask', maskText(2 ** bit)), ' ',
                text === null ? part('text none', W.noText) : part('text', text));
            item.append(head);
            if (text === null)
                item.classList.add('none');
            for (const entry of definitionLines(bit)) {
                const more = part('more ' + entry.name, entry.line);
                more.dataset.value = DATA.errors[bit][entry.name];
                item.append(more);
            }
            list.append(item);
        }
        if (!list.firstChild) {
            const item = document.createElement('li');
            item.className = 'none';
            item.textContent = W.noActive;
            list.append(item);
        }
        report.value = plainReport(digits, value);
    }

    // The link that opens this code: #code=...&table=...
    function updateLink(digits) {
        const hash = '#code=' + digits + '&table=' + DATA.fingerprint;
        if (location.hash === hash)
            return;
        try {
            history.replaceState(null, '', hash);
        } catch (error) {
            location.replace(hash);
        }
    }

    function readLink() {
        const parameters = new Map();
        for (const pair of location.hash.replace(/^#/, '').split('&')) {
            const at = pair.indexOf('=');
            if (at < 0)
                continue;
            try {
                parameters.set(pair.slice(0, at), decodeURIComponent(pair.slice(at + 1)));
            } catch (error) {
                parameters.set(pair.slice(0, at), pair.slice(at + 1));
            }
        }
        const table = parameters.get('table');
        const tableNotice = $('table-notice');
        tableNotice.textContent = table !== undefined && table !== DATA.fingerprint ? say('otherTable', table, DATA.fingerprint) : '';
        tableNotice.hidden = !tableNotice.textContent;
        if (!parameters.has('code'))
            return;
        const code = parameters.get('code');
        if (parseCode(code) === null) {
            showNotice(say('badLink', echoed(code)));
            return;
        }
        if (padded(code) === field.value)
            onCodeChanged(false);
        else
            setField(padded(code), 0, true);
    }

    // Typing: a character replaces the digit at the caret; any other than a
    // hexadecimal digit enters 0; a deleted digit reads as 0.
    function blankSelection(text, start, end) {
        return text.slice(0, start) + '0'.repeat(end - start) + text.slice(end);
    }
    function typeText(data) {
        let text = field.value;
        let caret = field.selectionStart;
        const end = field.selectionEnd;
        if (end > caret)
            text = blankSelection(text, caret, end);
        for (const c of data) {
            if (caret >= DIGITS)
                break;
            text = text.slice(0, caret) + (isHexDigit(c) ? c : '0') + text.slice(caret + 1);
            ++caret;
        }
        if (text === field.value)
            field.setSelectionRange(caret, caret);
        setField(text, caret, true);
    }
    function deleteText(backward, toEdge) {
        let start = field.selectionStart;
        let end = field.selectionEnd;
        if (start === end) {
            if (toEdge) {
                start = backward ? 0 : start;
                end = backward ? end : DIGITS;
            } else if (backward) {
                start = Math.max(0, start - 1);
            } else {
                end = Math.min(DIGITS, end + 1);
            }
        }
        const text = blankSelection(field.value, start, end);
        if (text === field.value)
            field.setSelectionRange(start, start);
        setField(text, start, true);
    }
    function pasteText(text) {
        // Each paste is told on its own, as the window's box tells it.
        showNotice(parseCode(field.value) === null ? say('invalid', '$' + field.value) : '');
        const pasted = readPastedCode(text);
        if (pasted.kind === 'refused') {
            showNotice(refusal(pasted));
        } else if (pasted.kind === 'code') {
            setField(pasted.text, field.selectionStart, true);
        } else if (pasted.kind === 'letters') {
            // In at the caret, over what is there, as typed letters would go.
            let value = field.value;
            let caret = field.selectionStart;
            if (field.selectionEnd > caret)
                value = blankSelection(value, caret, field.selectionEnd);
            for (const c of pasted.text) {
                if (caret >= DIGITS)
                    break;
                value = value.slice(0, caret) + c + value.slice(caret + 1);
                ++caret;
            }
            setField(value, caret, true);
        }
    }
    function undo(from, to) {
        const state = from.pop();
        if (!state)
            return;
        to.push({ text: field.value, caret: field.selectionStart });
        field.value = state.text;
        field.setSelectionRange(state.caret, state.caret);
        onCodeChanged(true);
    }

    field.addEventListener('beforeinput', (event) => {
        event.preventDefault();
        const type = event.inputType;
        if (type.startsWith('insertFrom'))
            pasteText(event.dataTransfer ? event.dataTransfer.getData('text/plain') : event.data || '');
        else if (type === 'insertText' || type === 'insertReplacementText')
            typeText(event.data || (event.dataTransfer ? event.dataTransfer.getData('text/plain') : ''));
        else if (type.startsWith('delete'))
            deleteText(type.includes('Backward'), /Word|Line/.test(type));
        else if (type === 'historyUndo')
            undo(undoStack, redoStack);
        else if (type === 'historyRedo')
            undo(redoStack, undoStack);
    });
    // A phone's keyboard may compose a word in the field, which no script can
    // stop; once it is committed, the field is put back and the word typed.
    let composedAt = 0;
    field.addEventListener('compositionstart', () => { composedAt = field.selectionStart; });
    field.addEventListener('compositionend', (event) => {
        field.value = lastShown;
        field.setSelectionRange(composedAt, composedAt);
        if (event.data)
            typeText(event.data);
    });
    field.addEventListener('input', (event) => {
        if (event.isComposing || field.value === lastShown)
            return;
        const caret = field.selectionStart;
        const typed = event.data || '';
        field.value = lastShown;
        field.setSelectionRange(Math.max(0, caret - typed.length), Math.max(0, caret - typed.length));
        if (typed)
            typeText(typed);
    });
    field.addEventListener('paste', (event) => {
        event.preventDefault();
        pasteText(event.clipboardData ? event.clipboardData.getData('text/plain') : '');
    });
    field.addEventListener('drop', (event) => {
        event.preventDefault();
        pasteText(event.dataTransfer ? event.dataTransfer.getData('text/plain') : '');
    });
    field.addEventListener('cut', (event) => {
        event.preventDefault();
        const start = field.selectionStart;
        const end = field.selectionEnd;
        if (end > start && event.clipboardData)
            event.clipboardData.setData('text/plain', field.value.slice(start, end));
        deleteText(false, false);
    });
    field.addEventListener('keydown', (event) => {
        const command = event.ctrlKey && !event.altKey;
        const key = event.key.toLowerCase();
        if (command && (key === 'z' || key === 'y')) {
            event.preventDefault();
            if (key === 'z' && !event.shiftKey)
                undo(undoStack, redoStack);
            else
                undo(redoStack, undoStack);
        } else if (command && event.shiftKey && key === 'c') {
            event.preventDefault();
            copyReport();
        } else if (event.ctrlKey && event.altKey && [...event.key].length === 1) {
            // AltGr on Windows arrives as Ctrl+Alt: still typed text, as in the window.
            event.preventDefault();
            typeText(event.key);
        }
    });

    // A click, a tap or Space on a cell flips its bit, as if its digit had
    // been typed; with an undecodable code, from the code the grid shows.
    function toggleBit(bit) {
        const digits = parseCode(field.value) === null ? gridDigits : field.value;
        const caret = field.selectionStart;
        setField(withBitToggled(digits, bit), caret, true);
    }
    grid.addEventListener('change', (event) => {
        const bit = Number(event.target.dataset.bit);
        toggleBit(bit);
        showDetails(bit);
    });
    // One stop of Tab for the whole grid, at the cell focused last (bit 0 at
    // first); the arrow keys move within it.
    cells.forEach((entry, bit) => { entry.box.tabIndex = bit === 0 ? 0 : -1; });
    grid.addEventListener('focusin', (event) => {
        const bit = Number(event.target.dataset.bit);
        cells.forEach((entry, other) => { entry.box.tabIndex = other === bit ? 0 : -1; });
        showDetails(bit);
    });
    grid.addEventListener('focusout', (event) => {
        if (!grid.contains(event.relatedTarget))
            details.textContent = '';
    });
    grid.addEventListener('keydown', (event) => {
        const bit = Number(event.target.dataset.bit);
        const moves = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -4, ArrowDown: 4 };
        let to = null;
        if (event.key in moves)
            to = bit + moves[event.key];
        else if (event.key === 'Home')
            to = 0;
        else if (event.key === 'End')
            to = BITS - 1;
        if (to !== null) {
            event.preventDefault();
            if (to >= 0 && to < BITS)
                cells[to].box.focus();
            return;
        }
        // A digit goes back to the field and is typed there.
        if (isHexDigit(event.key) && !event.ctrlKey && !event.altKey && !event.metaKey) {
            event.preventDefault();
            const caret = Math.min(lastCaret, DIGITS - 1);
            field.focus();
            field.setSelectionRange(caret, caret);
            typeText(event.key);
        }
    });
    let lastCaret = 0;
    field.addEventListener('blur', () => { lastCaret = field.selectionStart; });
    // Tab into the field puts the caret on the first digit, as in the window,
    // where a browser would select all of it for the next key to blank.
    let tabbing = false;
    document.addEventListener('keydown', (event) => { tabbing = event.key === 'Tab'; }, true);
    document.addEventListener('pointerdown', () => { tabbing = false; }, true);
    field.addEventListener('focus', () => {
        if (tabbing)
            field.setSelectionRange(0, 0);
        tabbing = false;
    });

    function copyReport() {
        const copied = $('copied');
        const fallback = () => {
            report.select();
            const done = document.execCommand && document.execCommand('copy');
            copied.textContent = done ? W.copied : W.notCopied;
        };
        if (navigator.clipboard && window.isSecureContext)
            navigator.clipboard.writeText(report.value).then(() => { copied.textContent = W.copied; }, fallback);
        else
            fallback();
    }
    $('copy').addEventListener('click', copyReport);
    $('print').addEventListener('click', () => window.print());
    const stamp = () => { $('report-time').textContent = say('time', new Date().toLocaleString(LANGUAGE)); };
    window.addEventListener('beforeprint', stamp);
    $('fingerprint').textContent = say('table', DATA.fingerprint);
    window.addEventListener('hashchange', readLink);

    stamp();
    onCodeChanged(false);
    readLink();
})();
