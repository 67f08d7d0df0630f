<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_PT">
<context>
    <name>QObject</name>
    <message>
        <source>Open File</source>
        <translation>Abrir ficheiro</translation>
    </message>
    <message>
        <source>IDS_SELECT_FOLDER</source>
        <translation>Selecionar pasta</translation>
    </message>
    <message>
        <source>IDS_SAVE_FILE</source>
        <translation>Guardar ficheiro</translation>
    </message>
</context>
</TS>
