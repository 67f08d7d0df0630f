<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>IQGuideDialog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>IDS_AC_DONTSHOWAGAIN</source>
        <translation>不再显示</translation>
    </message>
    <message>
        <source>IDS_AC_CLOSE</source>
        <translation>关闭</translation>
    </message>
</context>
</TS>
