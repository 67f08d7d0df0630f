<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nb_NO">
<context>
    <name>QObject</name>
    <message>
        <source>Open File</source>
        <translation>Åpne fil</translation>
    </message>
    <message>
        <source>IDS_SELECT_FOLDER</source>
        <translation>Velg mappe</translation>
    </message>
    <message>
        <source>IDS_SAVE_FILE</source>
        <translation>Lagre fil</translation>
    </message>
</context>
<context>
    <name>WebAddress</name>
    <message>
        <source>No web browser could be opened. The address is:</source>
        <translation>Ingen nettleser kunne åpnes. Adressen er:</translation>
    </message>
</context>
</TS>
