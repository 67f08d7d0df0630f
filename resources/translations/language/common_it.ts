<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>QObject</name>
    <message>
        <source>Open File</source>
        <translation>Apri file</translation>
    </message>
    <message>
        <source>IDS_SELECT_FOLDER</source>
        <translation>Seleziona cartella</translation>
    </message>
    <message>
        <source>IDS_SAVE_FILE</source>
        <translation>Salva file</translation>
    </message>
</context>
<context>
    <name>WebAddress</name>
    <message>
        <source>No web browser could be opened. The address is:</source>
        <translation>Impossibile aprire un browser web. L'indirizzo è:</translation>
    </message>
</context>
</TS>
