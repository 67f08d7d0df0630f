<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>QObject</name>
    <message>
        <source>Open File</source>
        <translation>Открыть файл</translation>
    </message>
    <message>
        <source>IDS_SELECT_FOLDER</source>
        <translation>Выбрать папку</translation>
    </message>
    <message>
        <source>IDS_SAVE_FILE</source>
        <translation>Сохранить файл</translation>
    </message>
</context>
<context>
    <name>WebAddress</name>
    <message>
        <source>No web browser could be opened. The address is:</source>
        <translation>Не удалось открыть веб-браузер. Адрес:</translation>
    </message>
</context>
</TS>
