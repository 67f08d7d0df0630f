<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>IQImageBrowserFrame</name>
    <message>
        <source>IDS_ADD_PHOTOS</source>
        <translation>Fotoğraf ekle</translation>
    </message>
    <message>
        <source>IDS_REMOVE_PHOTOS</source>
        <translation>Fotoğrafları kaldır</translation>
    </message>
    <message>
        <source>IDS_START_CONVERT</source>
        <translation>Dönüştürmeyi başlat</translation>
    </message>
    <message>
        <source>IDS_CONVERT_SELECT</source>
        <translation>Seçili fotoğrafları dönüştür</translation>
    </message>
    <message>
        <source>IDS_CONVERT_ALL</source>
        <translation>Tüm fotoğrafları dönüştür</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Dönüştür</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FAILED</source>
        <translation>Bu fotoğraflar dönüştürülemedi:</translation>
    </message>
    <message numerus="yes">
        <source>IDS_CONVERT_FAILED_MORE</source>
        <translation>
            <numerusform>ve %Ln tane daha</numerusform>
        </translation>
    </message>
    <message>
        <source>IDS_CONVERT_ONLY_COVER</source>
        <translation>yalnızca kapak görüntüsü dönüştürülebildi</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FRAME_UNREADABLE</source>
        <translation>bir kare okunamadı</translation>
    </message>
</context>
<context>
    <name>IQBatchDialog</name>
    <message>
        <source>IDS_BATCH</source>
        <translation>Toplu dönüştürme</translation>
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
        <source>IDS_OVERWRITE</source>
        <translation>Var olan dosyaların üzerine yaz</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>İptal</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Dönüştür</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>Seçilen klasör mevcut değil.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>Seçtiğiniz klasöre yazma izniniz yok.</translation>
    </message>
</context>
<context>
    <name>IQBatchOptionFrame</name>
    <message>
        <source>IDS_RESIZE</source>
        <translation>Yeniden boyutlandır</translation>
    </message>
    <message>
        <source>IDS_RENAME</source>
        <translation>Yeniden adlandır</translation>
    </message>
    <message>
        <source>IDS_ROTATE</source>
        <translation>Döndür</translation>
    </message>
    <message>
        <source>IDS_BORDER</source>
        <translation>Kenarlık</translation>
    </message>
    <message>
        <source>IDS_TEXT_STAMP</source>
        <translation>Metin filigranı</translation>
    </message>
    <message>
        <source>IDS_IMAGE_STAMP</source>
        <translation>Resim filigranı</translation>
    </message>
</context>
</TS>
