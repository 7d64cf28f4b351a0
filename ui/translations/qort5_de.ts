<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>DecoderWindow</name>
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
    <message>
        <source>Copy error report</source>
        <translation>Fehlerbericht kopieren</translation>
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
        <source>Error texts (*.dat);;All files (*)</source>
        <translation>Fehlertexte (*.dat);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Error Decoder QORT5</source>
        <translation>Fehlerdecoder QORT5</translation>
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
        <translation>%1 setzt fort, %2 beendet das Programm.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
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
</context>
</TS>
