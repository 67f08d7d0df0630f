<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>IQImageBrowserFrame</name>
    <message>
        <source>IDS_ADD_PHOTOS</source>
        <translation>Ajouter des photos</translation>
    </message>
    <message>
        <source>IDS_REMOVE_PHOTOS</source>
        <translation>Retirer les photos</translation>
    </message>
    <message>
        <source>IDS_START_CONVERT</source>
        <translation>Lancer la conversion</translation>
    </message>
    <message>
        <source>IDS_CONVERT_SELECT</source>
        <translation>Convertir les photos sélectionnées</translation>
    </message>
    <message>
        <source>IDS_CONVERT_ALL</source>
        <translation>Convertir toutes les photos</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Convertir</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FAILED</source>
        <translation>Ces photos n'ont pas pu être converties :</translation>
    </message>
    <message numerus="yes">
        <source>IDS_CONVERT_FAILED_MORE</source>
        <translation>
            <numerusform>et %Ln de plus</numerusform>
            <numerusform>et %Ln de plus</numerusform>
        </translation>
    </message>
    <message>
        <source>IDS_CONVERT_ONLY_COVER</source>
        <translation>seule l'image de couverture a pu être convertie</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FRAME_UNREADABLE</source>
        <translation>une image n'a pas pu être lue</translation>
    </message>
</context>
<context>
    <name>IQBatchDialog</name>
    <message>
        <source>IDS_BATCH</source>
        <translation>Traitement par lot</translation>
    </message>
    <message>
        <source>IDS_OUTPUT</source>
        <translation>Sortie :</translation>
    </message>
    <message>
        <source>IDS_SELECT</source>
        <translation>Sélectionner</translation>
    </message>
    <message>
        <source>IDS_FORMAT</source>
        <translation>Format :</translation>
    </message>
    <message>
        <source>IDS_QUALITY</source>
        <translation>Qualité :</translation>
    </message>
    <message>
        <source>IDS_DURATION</source>
        <translation>Durée :</translation>
    </message>
    <message>
        <source>IDS_OVERWRITE</source>
        <translation>Écraser les fichiers existants</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Convertir</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>Le dossier sélectionné n'existe pas.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>Vous n'avez pas l'autorisation d'écrire dans le dossier sélectionné.</translation>
    </message>
</context>
<context>
    <name>IQBatchOptionFrame</name>
    <message>
        <source>IDS_RESIZE</source>
        <translation>Redimensionner</translation>
    </message>
    <message>
        <source>IDS_RENAME</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>IDS_ROTATE</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>IDS_BORDER</source>
        <translation>Bordure</translation>
    </message>
    <message>
        <source>IDS_TEXT_STAMP</source>
        <translation>Filigrane texte</translation>
    </message>
    <message>
        <source>IDS_IMAGE_STAMP</source>
        <translation>Filigrane image</translation>
    </message>
</context>
</TS>
