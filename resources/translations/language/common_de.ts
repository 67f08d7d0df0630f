<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QObject</name>
    <message>
        <source>Open File</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>IDS_SELECT_FOLDER</source>
        <translation>Ordner auswählen</translation>
    </message>
    <message>
        <source>IDS_SAVE_FILE</source>
        <translation>Datei speichern</translation>
    </message>
</context>
<context>
    <name>WebAddress</name>
    <message>
        <source>No web browser could be opened. The address is:</source>
        <translation>Es konnte kein Webbrowser geöffnet werden. Die Adresse lautet:</translation>
    </message>
</context>
</TS>
