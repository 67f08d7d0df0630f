<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>QObject</name>
    <message>
        <source>Open File</source>
        <translation>Dosya Aç</translation>
    </message>
    <message>
        <source>IDS_SELECT_FOLDER</source>
        <translation>Klasör Seç</translation>
    </message>
    <message>
        <source>IDS_SAVE_FILE</source>
        <translation>Dosyayı Kaydet</translation>
    </message>
</context>
<context>
    <name>WebAddress</name>
    <message>
        <source>No web browser could be opened. The address is:</source>
        <translation>Web tarayıcısı açılamadı. Adres:</translation>
    </message>
</context>
</TS>
