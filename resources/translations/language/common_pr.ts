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
<context>
    <name>WebAddress</name>
    <message>
        <source>No web browser could be opened. The address is:</source>
        <translation>Não foi possível abrir um navegador. O endereço é:</translation>
    </message>
</context>
</TS>
