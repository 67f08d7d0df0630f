<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar_AE">
<context>
    <name>QObject</name>
    <message>
        <source>Open File</source>
        <translation>فتح ملف</translation>
    </message>
    <message>
        <source>IDS_SELECT_FOLDER</source>
        <translation>تحديد مجلد</translation>
    </message>
    <message>
        <source>IDS_SAVE_FILE</source>
        <translation>حفظ الملف</translation>
    </message>
</context>
<context>
    <name>WebAddress</name>
    <message>
        <source>No web browser could be opened. The address is:</source>
        <translation>تعذّر فتح متصفح ويب. العنوان هو:</translation>
    </message>
</context>
</TS>
