<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>IQEditingFrame</name>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Konvertierungseinstellungen anwenden</translation>
    </message>
    <message>
        <source>IDS_BACK</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>IDS_PIX</source>
        <translation>px</translation>
    </message>
    <message>
        <source>Failed to export file.</source>
        <translation>Die Datei konnte nicht exportiert werden.</translation>
    </message>
    <message>
        <source>IDS_ONLY_COVER_SHOWN</source>
        <translation>Von dieser Sequenz kann nur das Titelbild angezeigt werden.</translation>
    </message>
</context>
<context>
    <name>IQExportDialog</name>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>IDS_OUTPUT</source>
        <translation>Ausgabe:</translation>
    </message>
    <message>
        <source>IDS_SELECT</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>IDS_NAME</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>IDS_OPTION</source>
        <translation>Option:</translation>
    </message>
    <message>
        <source>IDS_EXPORT_CURRENT_FRAME</source>
        <translation>Aktuelles Bild exportieren</translation>
    </message>
    <message>
        <source>IDS_EXPORT_ALL_FRAME</source>
        <translation>Alle Bilder exportieren</translation>
    </message>
    <message>
        <source>IDS_EXPORT_AS_ANIMATION</source>
        <translation>Animation exportieren</translation>
    </message>
    <message>
        <source>IDS_FORMAT</source>
        <translation>Dateiformat:</translation>
    </message>
    <message>
        <source>IDS_QUALITY</source>
        <translation>Qualität:</translation>
    </message>
    <message>
        <source>IDS_DURATION</source>
        <translation>Dauer:</translation>
    </message>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Konvertierungseinstellungen anwenden</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>Der ausgewählte Ordner existiert nicht.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>Für den ausgewählten Ordner fehlt die Schreibberechtigung.</translation>
    </message>
    <message>
        <source>IDS_EXPORT_REPLACES_SOURCE</source>
        <translation>Der Export würde die Datei ersetzen, aus der er erstellt wird. Wählen Sie einen anderen Namen oder Ordner.</translation>
    </message>
</context>
</TS>
