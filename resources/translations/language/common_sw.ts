<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sv_SE">
<context>
    <name>QObject</name>
    <message>
        <source>Open File</source>
        <translation>Öppna fil</translation>
    </message>
    <message>
        <source>IDS_SELECT_FOLDER</source>
        <translation>Välj mapp</translation>
    </message>
    <message>
        <source>IDS_SAVE_FILE</source>
        <translation>Spara fil</translation>
    </message>
</context>
<context>
    <name>WebAddress</name>
    <message>
        <source>No web browser could be opened. The address is:</source>
        <translation>Ingen webbläsare kunde öppnas. Adressen är:</translation>
    </message>
</context>
</TS>
