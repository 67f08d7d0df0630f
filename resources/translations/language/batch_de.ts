<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>IQImageBrowserFrame</name>
    <message>
        <source>IDS_ADD_PHOTOS</source>
        <translation>Fotos hinzufügen</translation>
    </message>
    <message>
        <source>IDS_REMOVE_PHOTOS</source>
        <translation>Fotos entfernen</translation>
    </message>
    <message>
        <source>IDS_START_CONVERT</source>
        <translation>Konvertierung starten</translation>
    </message>
    <message>
        <source>IDS_CONVERT_SELECT</source>
        <translation>Ausgewählte Fotos konvertieren</translation>
    </message>
    <message>
        <source>IDS_CONVERT_ALL</source>
        <translation>Alle Fotos konvertieren</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Konvertieren</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FAILED</source>
        <translation>Diese Fotos konnten nicht konvertiert werden:</translation>
    </message>
    <message numerus="yes">
        <source>IDS_CONVERT_FAILED_MORE</source>
        <translation>
            <numerusform>und %Ln weitere</numerusform>
            <numerusform>und %Ln weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>IDS_CONVERT_ONLY_COVER</source>
        <translation>nur das Titelbild konnte konvertiert werden</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FRAME_UNREADABLE</source>
        <translation>ein Einzelbild konnte nicht gelesen werden</translation>
    </message>
</context>
<context>
    <name>IQBatchDialog</name>
    <message>
        <source>IDS_BATCH</source>
        <translation>Stapelverarbeitung</translation>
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
        <source>IDS_OVERWRITE</source>
        <translation>Vorhandene Dateien überschreiben</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Konvertieren</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>Der ausgewählte Ordner existiert nicht.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>Für den ausgewählten Ordner fehlt die Schreibberechtigung.</translation>
    </message>
</context>
<context>
    <name>IQBatchOptionFrame</name>
    <message>
        <source>IDS_RESIZE</source>
        <translation>Größe ändern</translation>
    </message>
    <message>
        <source>IDS_RENAME</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>IDS_ROTATE</source>
        <translation>Drehen</translation>
    </message>
    <message>
        <source>IDS_BORDER</source>
        <translation>Rahmen</translation>
    </message>
    <message>
        <source>IDS_TEXT_STAMP</source>
        <translation>Textwasserzeichen</translation>
    </message>
    <message>
        <source>IDS_IMAGE_STAMP</source>
        <translation>Bildwasserzeichen</translation>
    </message>
</context>
</TS>
