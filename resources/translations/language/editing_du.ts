<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL">
<context>
    <name>IQEditingFrame</name>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Conversie-instellingen toepassen</translation>
    </message>
    <message>
        <source>IDS_BACK</source>
        <translation>Terug</translation>
    </message>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Exporteren</translation>
    </message>
    <message>
        <source>IDS_PIX</source>
        <translation>px</translation>
    </message>
    <message>
        <source>Failed to export file.</source>
        <translation>Exporteren van bestand mislukt.</translation>
    </message>
    <message>
        <source>IDS_ONLY_COVER_SHOWN</source>
        <translation>Van deze reeks kan alleen de omslagafbeelding worden getoond.</translation>
    </message>
</context>
<context>
    <name>IQExportDialog</name>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Exporteren</translation>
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
        <source>IDS_NAME</source>
        <translation>Naam:</translation>
    </message>
    <message>
        <source>IDS_OPTION</source>
        <translation>Optie:</translation>
    </message>
    <message>
        <source>IDS_EXPORT_CURRENT_FRAME</source>
        <translation>Huidig frame exporteren</translation>
    </message>
    <message>
        <source>IDS_EXPORT_ALL_FRAME</source>
        <translation>Alle frames exporteren</translation>
    </message>
    <message>
        <source>IDS_EXPORT_AS_ANIMATION</source>
        <translation>Animatie exporteren</translation>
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
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Conversie-instellingen toepassen</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>De geselecteerde map bestaat niet.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>U hebt geen schrijfrechten voor de geselecteerde map.</translation>
    </message>
    <message>
        <source>IDS_EXPORT_REPLACES_SOURCE</source>
        <translation>De export zou het bestand vervangen waaruit hij wordt gemaakt. Kies een andere naam of map.</translation>
    </message>
</context>
</TS>
