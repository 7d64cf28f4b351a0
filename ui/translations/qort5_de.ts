<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>DecoderWindow</name>
    <message>
        <source>Copy error report</source>
        <translation>Fehlerbericht kopieren</translation>
    </message>
    <message>
        <source>Error report copied</source>
        <translation>Fehlerbericht kopiert</translation>
    </message>
    <message>
        <source>Open error texts...</source>
        <translation>Fehlertexte öffnen...</translation>
    </message>
    <message>
        <source>%1 - %2</source>
        <comment>window title: the program, then the texts file</comment>
        <translation>%1 - %2</translation>
    </message>
    <message>
        <source>Open error texts</source>
        <translation>Fehlertexte öffnen</translation>
    </message>
    <message>
        <source>Error Decoder QORT5</source>
        <translation>Fehlerdecoder QORT5</translation>
    </message>
    <message>
        <source>Error texts (*.dat *.csv *.tsv);;All files (*)</source>
        <translation>Fehlertexte (*.dat *.csv *.tsv);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Follow device...</source>
        <translation>Gerät folgen...</translation>
    </message>
    <message>
        <source>%1 - following %2</source>
        <comment>window title: the program, then the device followed</comment>
        <translation>%1 - folgt %2</translation>
    </message>
    <message>
        <source>%1 - history of %2</source>
        <comment>window title: the program, then the log opened</comment>
        <translation>%1 - Verlauf von %2</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Stop following</source>
        <translation>Folgen beenden</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Open log...</source>
        <translation>Protokoll öffnen...</translation>
    </message>
    <message>
        <source>Open log</source>
        <translation>Protokoll öffnen</translation>
    </message>
    <message>
        <source>Logs (*.log *.txt);;All files (*)</source>
        <translation>Protokolle (*.log *.txt);;Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>DesignPanel</name>
    <message>
        <source>Enter Error code that apears on QORT5 screen</source>
        <translation>Fehlercode vom QORT5-Bildschirm eingeben</translation>
    </message>
    <message>
        <source>Error Code:</source>
        <translation>Fehlercode:</translation>
    </message>
    <message>
        <source>Error code</source>
        <translation>Fehlercode</translation>
    </message>
</context>
<context>
    <name>DeviceFollower</name>
    <message>
        <source>closed by the other end</source>
        <translation>von der Gegenseite geschlossen</translation>
    </message>
</context>
<context>
    <name>ErrorGrid</name>
    <message>
        <source>Error table</source>
        <translation>Fehlertabelle</translation>
    </message>
    <message>
        <source>Bit %1, %2</source>
        <comment>bit number, mask</comment>
        <translation>Bit %1, %2</translation>
    </message>
    <message>
        <source>Bit %1</source>
        <translation>Bit %1</translation>
    </message>
</context>
<context>
    <name>FailureReport</name>
    <message>
        <source>Unknown failure</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>Press %1 to go on, or %2 to end the program.</source>
        <translation>Mit „%1“ geht es weiter, „%2“ beendet das Programm.</translation>
    </message>
    <message>
        <source>Abort</source>
        <comment>the button that ends the program</comment>
        <translation>Programm beenden</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>FollowDialog</name>
    <message>
        <source>Follow device</source>
        <translation>Gerät folgen</translation>
    </message>
    <message>
        <source>Serial port</source>
        <translation>Serielle Schnittstelle</translation>
    </message>
    <message>
        <source>Log file</source>
        <translation>Protokolldatei</translation>
    </message>
    <message>
        <source>TCP line stream</source>
        <translation>TCP-Zeilenstrom</translation>
    </message>
    <message>
        <source>Modbus TCP</source>
        <translation>Modbus TCP</translation>
    </message>
    <message>
        <source>Modbus RTU</source>
        <translation>Modbus RTU</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>&amp;Source:</source>
        <translation>&amp;Quelle:</translation>
    </message>
    <message>
        <source>&amp;Port:</source>
        <translation>&amp;Port:</translation>
    </message>
    <message>
        <source>Baud rate</source>
        <translation>Baudrate</translation>
    </message>
    <message>
        <source>&amp;Baud rate:</source>
        <translation>&amp;Baudrate:</translation>
    </message>
    <message>
        <source>B&amp;rowse...</source>
        <translation>Du&amp;rchsuchen...</translation>
    </message>
    <message>
        <source>Follow log file</source>
        <translation>Protokolldatei folgen</translation>
    </message>
    <message>
        <source>&amp;File:</source>
        <translation>&amp;Datei:</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>&amp;Host:</source>
        <translation>&amp;Host:</translation>
    </message>
    <message>
        <source>TCP port</source>
        <translation>TCP-Port</translation>
    </message>
    <message>
        <source>TCP &amp;port:</source>
        <translation>TCP-&amp;Port:</translation>
    </message>
    <message>
        <source>First register</source>
        <translation>Erstes Register</translation>
    </message>
    <message>
        <source>&amp;Register:</source>
        <translation>&amp;Register:</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Einheit</translation>
    </message>
    <message>
        <source>&amp;Unit:</source>
        <translation>&amp;Einheit:</translation>
    </message>
    <message>
        <source> s</source>
        <comment>seconds</comment>
        <translation> s</translation>
    </message>
    <message>
        <source>Interval in seconds</source>
        <translation>Intervall in Sekunden</translation>
    </message>
    <message>
        <source>&amp;Interval:</source>
        <translation>&amp;Intervall:</translation>
    </message>
    <message>
        <source>&amp;Follow</source>
        <translation>&amp;Folgen</translation>
    </message>
</context>
<context>
    <name>HistoryLanes</name>
    <message>
        <source>Error history</source>
        <translation>Fehlerverlauf</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>Zeile %1</translation>
    </message>
</context>
<context>
    <name>HistoryPane</name>
    <message>
        <source>line %1</source>
        <translation>Zeile %1</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>%1 d %2</source>
        <translation>%1 T %2</translation>
    </message>
    <message>
        <source>active</source>
        <translation>aktiv</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Moment under the cursor</source>
        <translation>Zeitpunkt unter dem Cursor</translation>
    </message>
    <message>
        <source>Episodes</source>
        <translation>Episoden</translation>
    </message>
    <message>
        <source>Bit</source>
        <translation>Bit</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Raised</source>
        <translation>Aufgetreten</translation>
    </message>
    <message>
        <source>Cleared</source>
        <translation>Behoben</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Summary per error</source>
        <translation>Zusammenfassung je Fehler</translation>
    </message>
    <message>
        <source>First raised</source>
        <translation>Zuerst aufgetreten</translation>
    </message>
    <message>
        <source>Last cleared</source>
        <translation>Zuletzt behoben</translation>
    </message>
    <message>
        <source>Active in all</source>
        <translation>Aktiv insgesamt</translation>
    </message>
    <message>
        <source>Longest</source>
        <translation>Längste</translation>
    </message>
    <message>
        <source>&amp;Episodes</source>
        <translation>&amp;Episoden</translation>
    </message>
    <message>
        <source>S&amp;ummary</source>
        <translation>&amp;Zusammenfassung</translation>
    </message>
    <message>
        <source>Episodes and summary</source>
        <translation>Episoden und Zusammenfassung</translation>
    </message>
    <message>
        <source>&amp;Copy as --history lines</source>
        <translation>Als --history-Zeilen &amp;kopieren</translation>
    </message>
    <message>
        <source>still active</source>
        <translation>noch aktiv</translation>
    </message>
    <message>
        <source>%1, still active</source>
        <translation>%1, noch aktiv</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>the cursor&apos;s moment, then the code</comment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>1 line</source>
        <translation>1 Zeile</translation>
    </message>
    <message>
        <source>%1 lines</source>
        <translation>%1 Zeilen</translation>
    </message>
    <message>
        <source>Error shown</source>
        <translation>Angezeigter Fehler</translation>
    </message>
    <message>
        <source>All errors</source>
        <translation>Alle Fehler</translation>
    </message>
    <message>
        <source>Sho&amp;w:</source>
        <translation>&amp;Anzeigen:</translation>
    </message>
    <message>
        <source>Sort episodes by</source>
        <translation>Episoden sortieren nach</translation>
    </message>
    <message>
        <source>Time raised</source>
        <translation>Zeit des Auftretens</translation>
    </message>
    <message>
        <source>Longest first</source>
        <translation>Längste zuerst</translation>
    </message>
    <message>
        <source>S&amp;ort:</source>
        <translation>&amp;Sortierung:</translation>
    </message>
    <message>
        <source>Bit %1: %2</source>
        <comment>an error the episode list is narrowed to</comment>
        <translation>Bit %1: %2</translation>
    </message>
</context>
<context>
    <name>LiveFollowing</name>
    <message>
        <source>&apos;%1&apos; names no source.</source>
        <translation>„%1“ ist keine Quelle.</translation>
    </message>
    <message>
        <source>Raised: %1</source>
        <translation>Aufgetreten: %1</translation>
    </message>
    <message>
        <source>Cleared: %1</source>
        <translation>Behoben: %1</translation>
    </message>
    <message>
        <source>Following paused</source>
        <translation>Folgen angehalten</translation>
    </message>
    <message>
        <source>Following resumed</source>
        <translation>Folgen fortgesetzt</translation>
    </message>
    <message>
        <source>Following resumed: %1</source>
        <comment>then the live code</comment>
        <translation>Folgen fortgesetzt: %1</translation>
    </message>
    <message>
        <source>%1 (paused)</source>
        <comment>title: the source followed</comment>
        <translation>%1 (angehalten)</translation>
    </message>
    <message>
        <source>%1 (waiting)</source>
        <comment>title: the source followed</comment>
        <translation>%1 (wartet)</translation>
    </message>
    <message>
        <source>%1 (live)</source>
        <comment>title: the source followed</comment>
        <translation>%1 (live)</translation>
    </message>
    <message>
        <source>%1 (lost: %2)</source>
        <comment>title: the source followed, why it was lost</comment>
        <translation>%1 (verloren: %2)</translation>
    </message>
    <message>
        <source>%1 (stale)</source>
        <comment>title: the source followed</comment>
        <translation>%1 (veraltet)</translation>
    </message>
    <message>
        <source>Source back</source>
        <translation>Quelle wieder da</translation>
    </message>
    <message>
        <source>Source lost: %1</source>
        <translation>Quelle verloren: %1</translation>
    </message>
    <message>
        <source>Source stale</source>
        <translation>Quelle veraltet</translation>
    </message>
    <message>
        <source>1 error raised</source>
        <translation>1 Fehler aufgetreten</translation>
    </message>
    <message>
        <source>%1 errors raised</source>
        <translation>%1 Fehler aufgetreten</translation>
    </message>
    <message>
        <source>1 error cleared</source>
        <translation>1 Fehler behoben</translation>
    </message>
    <message>
        <source>%1 errors cleared</source>
        <translation>%1 Fehler behoben</translation>
    </message>
    <message>
        <source>%1, %2 cleared</source>
        <comment>errors raised, then how many cleared</comment>
        <translation>%1, %2 behoben</translation>
    </message>
    <message>
        <source>%1; now none active</source>
        <comment>changes counted, then that no error is active</comment>
        <translation>%1; jetzt keiner aktiv</translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <comment>the first active errors named, then how many others</comment>
        <translation>
            <numerusform>%1 und %n weiterer</numerusform>
            <numerusform>%1 und %n weitere</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1; now %n active: %2</source>
        <comment>changes counted, then the errors active now</comment>
        <translation>
            <numerusform>%1; jetzt %n aktiv: %2</numerusform>
            <numerusform>%1; jetzt %n aktiv: %2</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>QLineEdit</name>
    <message>
        <source>&amp;Paste</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WindowTexts</name>
    <message>
        <source>&quot;%1&quot; is an invalid integer</source>
        <translation>„%1“ ist keine gültige Zahl</translation>
    </message>
    <message>
        <source>a code has no blanks or line breaks inside.</source>
        <translation>Ein Code enthält keine Leerzeichen oder Zeilenumbrüche.</translation>
    </message>
    <message>
        <source>a code has only letters and digits.</source>
        <translation>Ein Code besteht nur aus Buchstaben und Ziffern.</translation>
    </message>
    <message>
        <source>a code has only the digits 0-9 and A-F.</source>
        <translation>Ein Code hat nur die Ziffern 0-9 und A-F.</translation>
    </message>
    <message>
        <source>a code has at most %1 digits.</source>
        <translation>Ein Code hat höchstens %1 Ziffern.</translation>
    </message>
    <message>
        <source>a code has at most %1 characters.</source>
        <translation>Ein Code hat höchstens %1 Zeichen.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was not pasted: %2</source>
        <translation>„%1“ wurde nicht eingefügt: %2</translation>
    </message>
    <message>
        <source>The program&apos;s own folder is unknown</source>
        <translation>Der Ordner des Programms ist unbekannt</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a regular file</source>
        <translation>„%1“ ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>Unable to open file &quot;%1&quot;</source>
        <translation>Datei „%1“ kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Unable to read file &quot;%1&quot;</source>
        <translation>Datei „%1“ kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>Loading ErrorCodes from file &quot;%1&quot; failed!</source>
        <translation>Laden der Fehlertexte aus Datei „%1“ fehlgeschlagen!</translation>
    </message>
    <message>
        <source>No active errors</source>
        <translation>Keine aktiven Fehler</translation>
    </message>
    <message>
        <source>bit %1</source>
        <translation>Bit %1</translation>
    </message>
    <message numerus="yes">
        <source>%n active: %1</source>
        <translation>
            <numerusform>%n aktiv: %1</numerusform>
            <numerusform>%n aktiv: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>no header row</source>
        <translation>keine Kopfzeile</translation>
    </message>
    <message>
        <source>no &quot;bit&quot; column in the header</source>
        <translation>keine Spalte „bit“ in der Kopfzeile</translation>
    </message>
    <message>
        <source>no &quot;text&quot; column in the header</source>
        <translation>keine Spalte „text“ in der Kopfzeile</translation>
    </message>
    <message>
        <source>a column named twice in the header</source>
        <translation>eine Spalte zweimal in der Kopfzeile</translation>
    </message>
    <message>
        <source>the header must be the first row: delete the rows above it</source>
        <translation>die Kopfzeile muss die erste Zeile sein: löschen Sie die Zeilen darüber</translation>
    </message>
    <message>
        <source>the bit cell is empty</source>
        <translation>die Zelle des Bits ist leer</translation>
    </message>
    <message>
        <source>is not a bit number (0 to 31) or a mask (0x00000400 or 00000400)</source>
        <comment>after the cell, quoted</comment>
        <translation>ist weder eine Bitnummer (0 bis 31) noch eine Maske (0x00000400 oder 00000400)</translation>
    </message>
    <message>
        <source>the bit is outside 0 to 31</source>
        <translation>das Bit liegt nicht zwischen 0 und 31</translation>
    </message>
    <message>
        <source>the mask does not have exactly one bit set</source>
        <translation>in der Maske ist nicht genau ein Bit gesetzt</translation>
    </message>
    <message>
        <source>the bit is given twice</source>
        <translation>das Bit ist zweimal angegeben</translation>
    </message>
    <message>
        <source>a quoted field has no closing quote</source>
        <translation>einem Feld in Anführungszeichen fehlt das schließende Anführungszeichen</translation>
    </message>
    <message>
        <source>text after the closing quote of a quoted field</source>
        <translation>Text nach dem schließenden Anführungszeichen eines Felds</translation>
    </message>
    <message>
        <source>more fields than the header</source>
        <translation>mehr Felder als in der Kopfzeile</translation>
    </message>
    <message>
        <source>the file is larger than 1 MiB</source>
        <translation>die Datei ist größer als 1 MiB</translation>
    </message>
    <message>
        <source>this is a spreadsheet file, not CSV: save it as CSV</source>
        <translation>dies ist eine Tabellendatei, kein CSV: speichern Sie sie als CSV</translation>
    </message>
    <message>
        <source>UTF-16 without a byte order mark: save it as UTF-8 or Unicode text</source>
        <translation>UTF-16 ohne Byte-Order-Mark: speichern Sie die Tabelle als UTF-8 oder Unicode-Text</translation>
    </message>
    <message>
        <source>a NUL byte: this is not a text file; save the table as CSV</source>
        <translation>ein NUL-Byte: dies ist keine Textdatei; speichern Sie die Tabelle als CSV</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <comment>a line of an error table, what is wrong there</comment>
        <translation>Zeile %1: %2</translation>
    </message>
    <message>
        <source>line %1 (row %2): %3</source>
        <comment>a line of an error table, the spreadsheet's row, what is wrong there</comment>
        <translation>Zeile %1 (Tabellenzeile %2): %3</translation>
    </message>
    <message>
        <source>Column &quot;%1&quot; is not used; the columns are bit, text, severity, cause, remedy</source>
        <translation>Spalte „%1“ wird nicht gelesen; die Spalten sind bit, text, severity, cause, remedy</translation>
    </message>
    <message>
        <source>Severity: %1</source>
        <translation>Schweregrad: %1</translation>
    </message>
    <message>
        <source>Cause: %1</source>
        <translation>Ursache: %1</translation>
    </message>
    <message>
        <source>Remedy: %1</source>
        <translation>Abhilfe: %1</translation>
    </message>
    <message>
        <source>No text</source>
        <translation>Kein Text</translation>
    </message>
    <message>
        <source>bit %1: no text</source>
        <translation>Bit %1: kein Text</translation>
    </message>
</context>
</TS>
