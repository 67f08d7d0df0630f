<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sv_SE">
<context>
    <name>IQEditingFrame</name>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Använd konverteringsinställningar</translation>
    </message>
    <message>
        <source>IDS_BACK</source>
        <translation>Tillbaka</translation>
    </message>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Exportera</translation>
    </message>
    <message>
        <source>IDS_PIX</source>
        <translation>px</translation>
    </message>
    <message>
        <source>Failed to export file.</source>
        <translation>Det gick inte att exportera filen.</translation>
    </message>
    <message>
        <source>IDS_ONLY_COVER_SHOWN</source>
        <translation>Endast omslagsbilden i den här sekvensen kan visas.</translation>
    </message>
</context>
<context>
    <name>IQExportDialog</name>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Exportera</translation>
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
        <source>IDS_NAME</source>
        <translation>Namn:</translation>
    </message>
    <message>
        <source>IDS_OPTION</source>
        <translation>Alternativ:</translation>
    </message>
    <message>
        <source>IDS_EXPORT_CURRENT_FRAME</source>
        <translation>Exportera aktuell bildruta</translation>
    </message>
    <message>
        <source>IDS_EXPORT_ALL_FRAME</source>
        <translation>Exportera alla bildrutor</translation>
    </message>
    <message>
        <source>IDS_EXPORT_AS_ANIMATION</source>
        <translation>Exportera animering</translation>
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
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Använd konverteringsinställningar</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Avbryt</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>Den valda mappen finns inte.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>Du saknar skrivbehörighet till den valda mappen.</translation>
    </message>
    <message>
        <source>IDS_EXPORT_REPLACES_SOURCE</source>
        <translation>Exporten skulle ersätta filen den skapas från. Välj ett annat namn eller en annan mapp.</translation>
    </message>
</context>
</TS>
