<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar_AE">
<context>
    <name>IQGuideDialog</name>
    <message>
        <source>Dialog</source>
        <translation>مربع حوار</translation>
    </message>
    <message>
        <source>IDS_AC_DONTSHOWAGAIN</source>
        <translation>لا تعرض مرة أخرى</translation>
    </message>
    <message>
        <source>IDS_AC_CLOSE</source>
        <translation>إغلاق</translation>
    </message>
</context>
</TS>
