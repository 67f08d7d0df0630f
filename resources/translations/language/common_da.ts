<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="da_DK">
<context>
    <name>QObject</name>
    <message>
        <source>Open File</source>
        <translation>Åbn fil</translation>
    </message>
    <message>
        <source>IDS_SELECT_FOLDER</source>
        <translation>Vælg mappe</translation>
    </message>
    <message>
        <source>IDS_SAVE_FILE</source>
        <translation>Gem fil</translation>
    </message>
</context>
<context>
    <name>WebAddress</name>
    <message>
        <source>No web browser could be opened. The address is:</source>
        <translation>Der kunne ikke åbnes en webbrowser. Adressen er:</translation>
    </message>
</context>
</TS>
