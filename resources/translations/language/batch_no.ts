<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nb_NO">
<context>
    <name>IQImageBrowserFrame</name>
    <message>
        <source>IDS_ADD_PHOTOS</source>
        <translation>Legg til bilder</translation>
    </message>
    <message>
        <source>IDS_REMOVE_PHOTOS</source>
        <translation>Fjern bilder</translation>
    </message>
    <message>
        <source>IDS_START_CONVERT</source>
        <translation>Start konvertering</translation>
    </message>
    <message>
        <source>IDS_CONVERT_SELECT</source>
        <translation>Konverter valgte bilder</translation>
    </message>
    <message>
        <source>IDS_CONVERT_ALL</source>
        <translation>Konverter alle bilder</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Konverter</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FAILED</source>
        <translation>Disse bildene kunne ikke konverteres:</translation>
    </message>
    <message numerus="yes">
        <source>IDS_CONVERT_FAILED_MORE</source>
        <translation>
            <numerusform>og %Ln til</numerusform>
            <numerusform>og %Ln til</numerusform>
        </translation>
    </message>
    <message>
        <source>IDS_CONVERT_ONLY_COVER</source>
        <translation>bare forsidebildet kunne konverteres</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FRAME_UNREADABLE</source>
        <translation>et enkeltbilde kunne ikke leses</translation>
    </message>
</context>
<context>
    <name>IQBatchDialog</name>
    <message>
        <source>IDS_BATCH</source>
        <translation>Satsvis konvertering</translation>
    </message>
    <message>
        <source>IDS_OUTPUT</source>
        <translation>Lagre i:</translation>
    </message>
    <message>
        <source>IDS_SELECT</source>
        <translation>Velg</translation>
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
        <translation>Varighet:</translation>
    </message>
    <message>
        <source>IDS_OVERWRITE</source>
        <translation>Overskriv eksisterende filer</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Avbryt</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Konverter</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>Den valgte mappen finnes ikke.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>Du har ikke skrivetilgang til den valgte mappen.</translation>
    </message>
</context>
<context>
    <name>IQBatchOptionFrame</name>
    <message>
        <source>IDS_RESIZE</source>
        <translation>Endre størrelse</translation>
    </message>
    <message>
        <source>IDS_RENAME</source>
        <translation>Gi nytt navn</translation>
    </message>
    <message>
        <source>IDS_ROTATE</source>
        <translation>Roter</translation>
    </message>
    <message>
        <source>IDS_BORDER</source>
        <translation>Kantlinje</translation>
    </message>
    <message>
        <source>IDS_TEXT_STAMP</source>
        <translation>Tekstvannmerke</translation>
    </message>
    <message>
        <source>IDS_IMAGE_STAMP</source>
        <translation>Bildevannmerke</translation>
    </message>
</context>
</TS>
