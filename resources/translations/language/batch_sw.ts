<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sv_SE">
<context>
    <name>IQImageBrowserFrame</name>
    <message>
        <source>IDS_ADD_PHOTOS</source>
        <translation>Lägg till foton</translation>
    </message>
    <message>
        <source>IDS_REMOVE_PHOTOS</source>
        <translation>Ta bort foton</translation>
    </message>
    <message>
        <source>IDS_START_CONVERT</source>
        <translation>Starta konvertering</translation>
    </message>
    <message>
        <source>IDS_CONVERT_SELECT</source>
        <translation>Konvertera markerade foton</translation>
    </message>
    <message>
        <source>IDS_CONVERT_ALL</source>
        <translation>Konvertera alla foton</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Konvertera</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FAILED</source>
        <translation>Dessa foton kunde inte konverteras:</translation>
    </message>
    <message numerus="yes">
        <source>IDS_CONVERT_FAILED_MORE</source>
        <translation>
            <numerusform>och %Ln till</numerusform>
            <numerusform>och %Ln till</numerusform>
        </translation>
    </message>
    <message>
        <source>IDS_CONVERT_ONLY_COVER</source>
        <translation>endast omslagsbilden kunde konverteras</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FRAME_UNREADABLE</source>
        <translation>en bildruta kunde inte läsas</translation>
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
        <translation>Spara i:</translation>
    </message>
    <message>
        <source>IDS_SELECT</source>
        <translation>Välj</translation>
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
        <translation>Varaktighet:</translation>
    </message>
    <message>
        <source>IDS_OVERWRITE</source>
        <translation>Skriv över befintliga filer</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Avbryt</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Konvertera</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>Den valda mappen finns inte.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>Du saknar skrivbehörighet till den valda mappen.</translation>
    </message>
</context>
<context>
    <name>IQBatchOptionFrame</name>
    <message>
        <source>IDS_RESIZE</source>
        <translation>Ändra storlek</translation>
    </message>
    <message>
        <source>IDS_RENAME</source>
        <translation>Byt namn</translation>
    </message>
    <message>
        <source>IDS_ROTATE</source>
        <translation>Rotera</translation>
    </message>
    <message>
        <source>IDS_BORDER</source>
        <translation>Ram</translation>
    </message>
    <message>
        <source>IDS_TEXT_STAMP</source>
        <translation>Textvattenstämpel</translation>
    </message>
    <message>
        <source>IDS_IMAGE_STAMP</source>
        <translation>Bildvattenstämpel</translation>
    </message>
</context>
</TS>
