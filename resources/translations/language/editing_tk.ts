<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>IQEditingFrame</name>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Dönüştürme ayarlarını uygula</translation>
    </message>
    <message>
        <source>IDS_BACK</source>
        <translation>Geri</translation>
    </message>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Dışa aktar</translation>
    </message>
    <message>
        <source>IDS_PIX</source>
        <translation>piksel</translation>
    </message>
    <message>
        <source>Failed to export file.</source>
        <translation>Dosya dışa aktarılamadı.</translation>
    </message>
    <message>
        <source>IDS_ONLY_COVER_SHOWN</source>
        <translation>Bu diziden yalnızca kapak görüntüsü gösterilebilir.</translation>
    </message>
</context>
<context>
    <name>IQExportDialog</name>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Dışa aktar</translation>
    </message>
    <message>
        <source>IDS_OUTPUT</source>
        <translation>Çıktı:</translation>
    </message>
    <message>
        <source>IDS_SELECT</source>
        <translation>Seç</translation>
    </message>
    <message>
        <source>IDS_NAME</source>
        <translation>Ad:</translation>
    </message>
    <message>
        <source>IDS_OPTION</source>
        <translation>Seçenek:</translation>
    </message>
    <message>
        <source>IDS_EXPORT_CURRENT_FRAME</source>
        <translation>Geçerli kareyi dışa aktar</translation>
    </message>
    <message>
        <source>IDS_EXPORT_ALL_FRAME</source>
        <translation>Tüm kareleri dışa aktar</translation>
    </message>
    <message>
        <source>IDS_EXPORT_AS_ANIMATION</source>
        <translation>Animasyon olarak dışa aktar</translation>
    </message>
    <message>
        <source>IDS_FORMAT</source>
        <translation>Biçim:</translation>
    </message>
    <message>
        <source>IDS_QUALITY</source>
        <translation>Kalite:</translation>
    </message>
    <message>
        <source>IDS_DURATION</source>
        <translation>Süre:</translation>
    </message>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Dönüştürme ayarlarını uygula</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>İptal</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>Seçilen klasör mevcut değil.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>Seçtiğiniz klasöre yazma izniniz yok.</translation>
    </message>
    <message>
        <source>IDS_EXPORT_REPLACES_SOURCE</source>
        <translation>Dışa aktarma, oluşturulduğu dosyanın yerine geçerdi. Başka bir ad veya klasör seçin.</translation>
    </message>
</context>
</TS>
