<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL">
<context>
    <name>IQImageBrowserFrame</name>
    <message>
        <source>IDS_ADD_PHOTOS</source>
        <translation>Foto's toevoegen</translation>
    </message>
    <message>
        <source>IDS_REMOVE_PHOTOS</source>
        <translation>Foto's verwijderen</translation>
    </message>
    <message>
        <source>IDS_START_CONVERT</source>
        <translation>Conversie starten</translation>
    </message>
    <message>
        <source>IDS_CONVERT_SELECT</source>
        <translation>Geselecteerde foto's converteren</translation>
    </message>
    <message>
        <source>IDS_CONVERT_ALL</source>
        <translation>Alle foto's converteren</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Converteren</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FAILED</source>
        <translation>Deze foto's konden niet worden geconverteerd:</translation>
    </message>
    <message numerus="yes">
        <source>IDS_CONVERT_FAILED_MORE</source>
        <translation>
            <numerusform>en nog %Ln</numerusform>
            <numerusform>en nog %Ln</numerusform>
        </translation>
    </message>
    <message>
        <source>IDS_CONVERT_ONLY_COVER</source>
        <translation>alleen de omslagafbeelding kon worden geconverteerd</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FRAME_UNREADABLE</source>
        <translation>een frame kon niet worden gelezen</translation>
    </message>
</context>
<context>
    <name>IQBatchDialog</name>
    <message>
        <source>IDS_BATCH</source>
        <translation>Batchconversie</translation>
    </message>
    <message>
        <source>IDS_OUTPUT</source>
        <translation>Uitvoer:</translation>
    </message>
    <message>
        <source>IDS_SELECT</source>
        <translation>Selecteren</translation>
    </message>
    <message>
        <source>IDS_FORMAT</source>
        <translation>Indeling:</translation>
    </message>
    <message>
        <source>IDS_QUALITY</source>
        <translation>Kwaliteit:</translation>
    </message>
    <message>
        <source>IDS_DURATION</source>
        <translation>Duur:</translation>
    </message>
    <message>
        <source>IDS_OVERWRITE</source>
        <translation>Bestaande bestanden overschrijven</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Converteren</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>De geselecteerde map bestaat niet.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>U hebt geen schrijfrechten voor de geselecteerde map.</translation>
    </message>
</context>
<context>
    <name>IQBatchOptionFrame</name>
    <message>
        <source>IDS_RESIZE</source>
        <translation>Formaat wijzigen</translation>
    </message>
    <message>
        <source>IDS_RENAME</source>
        <translation>Naam wijzigen</translation>
    </message>
    <message>
        <source>IDS_ROTATE</source>
        <translation>Draaien</translation>
    </message>
    <message>
        <source>IDS_BORDER</source>
        <translation>Rand</translation>
    </message>
    <message>
        <source>IDS_TEXT_STAMP</source>
        <translation>Tekstwatermerk</translation>
    </message>
    <message>
        <source>IDS_IMAGE_STAMP</source>
        <translation>Afbeeldingswatermerk</translation>
    </message>
</context>
</TS>
