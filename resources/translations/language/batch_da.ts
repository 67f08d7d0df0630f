<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="da_DK">
<context>
    <name>IQImageBrowserFrame</name>
    <message>
        <source>IDS_ADD_PHOTOS</source>
        <translation>Tilføj fotos</translation>
    </message>
    <message>
        <source>IDS_REMOVE_PHOTOS</source>
        <translation>Fjern fotos</translation>
    </message>
    <message>
        <source>IDS_START_CONVERT</source>
        <translation>Start konvertering</translation>
    </message>
    <message>
        <source>IDS_CONVERT_SELECT</source>
        <translation>Konverter valgte fotos</translation>
    </message>
    <message>
        <source>IDS_CONVERT_ALL</source>
        <translation>Konverter alle fotos</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Konverter</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FAILED</source>
        <translation>Disse fotos kunne ikke konverteres:</translation>
    </message>
    <message numerus="yes">
        <source>IDS_CONVERT_FAILED_MORE</source>
        <translation>
            <numerusform>og %Ln mere</numerusform>
            <numerusform>og %Ln mere</numerusform>
        </translation>
    </message>
    <message>
        <source>IDS_CONVERT_ONLY_COVER</source>
        <translation>kun forsidebilledet kunne konverteres</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FRAME_UNREADABLE</source>
        <translation>et enkeltbillede kunne ikke læses</translation>
    </message>
</context>
<context>
    <name>IQBatchDialog</name>
    <message>
        <source>IDS_BATCH</source>
        <translation>Batchkonvertering</translation>
    </message>
    <message>
        <source>IDS_OUTPUT</source>
        <translation>Gem i:</translation>
    </message>
    <message>
        <source>IDS_SELECT</source>
        <translation>Vælg</translation>
    </message>
    <message>
        <source>IDS_FORMAT</source>
        <translation>Filformat:</translation>
    </message>
    <message>
        <source>IDS_QUALITY</source>
        <translation>Kvalitet:</translation>
    </message>
    <message>
        <source>IDS_DURATION</source>
        <translation>Varighed:</translation>
    </message>
    <message>
        <source>IDS_OVERWRITE</source>
        <translation>Overskriv eksisterende filer</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Annuller</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Konverter</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>Den valgte mappe findes ikke.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>Du har ikke skriveadgang til den valgte mappe.</translation>
    </message>
</context>
<context>
    <name>IQBatchOptionFrame</name>
    <message>
        <source>IDS_RESIZE</source>
        <translation>Tilpas størrelse</translation>
    </message>
    <message>
        <source>IDS_RENAME</source>
        <translation>Omdøb</translation>
    </message>
    <message>
        <source>IDS_ROTATE</source>
        <translation>Rotér</translation>
    </message>
    <message>
        <source>IDS_BORDER</source>
        <translation>Kant</translation>
    </message>
    <message>
        <source>IDS_TEXT_STAMP</source>
        <translation>Tekstvandmærke</translation>
    </message>
    <message>
        <source>IDS_IMAGE_STAMP</source>
        <translation>Billedvandmærke</translation>
    </message>
</context>
</TS>
