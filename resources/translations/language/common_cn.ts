<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>Open File</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>IDS_SELECT_FOLDER</source>
        <translation>选择文件夹</translation>
    </message>
    <message>
        <source>IDS_SAVE_FILE</source>
        <translation>保存文件</translation>
    </message>
</context>
<context>
    <name>WebAddress</name>
    <message>
        <source>No web browser could be opened. The address is:</source>
        <translation>无法打开网页浏览器。地址为：</translation>
    </message>
</context>
</TS>
