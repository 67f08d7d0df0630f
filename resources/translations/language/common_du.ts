<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL">
<context>
    <name>QObject</name>
    <message>
        <source>Open File</source>
        <translation>Bestand openen</translation>
    </message>
    <message>
        <source>IDS_SELECT_FOLDER</source>
        <translation>Map selecteren</translation>
    </message>
    <message>
        <source>IDS_SAVE_FILE</source>
        <translation>Bestand opslaan</translation>
    </message>
</context>
<context>
    <name>WebAddress</name>
    <message>
        <source>No web browser could be opened. The address is:</source>
        <translation>Er kon geen webbrowser worden geopend. Het adres is:</translation>
    </message>
</context>
</TS>
