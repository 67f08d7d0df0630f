<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>IQEditingFrame</name>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Appliquer les paramètres de conversion</translation>
    </message>
    <message>
        <source>IDS_BACK</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Exporter</translation>
    </message>
    <message>
        <source>IDS_PIX</source>
        <translation>px</translation>
    </message>
    <message>
        <source>Failed to export file.</source>
        <translation>Échec de l'exportation du fichier.</translation>
    </message>
    <message>
        <source>IDS_ONLY_COVER_SHOWN</source>
        <translation>Seule l'image de couverture de cette séquence peut être affichée.</translation>
    </message>
</context>
<context>
    <name>IQExportDialog</name>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Exporter</translation>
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
        <source>IDS_NAME</source>
        <translation>Nom :</translation>
    </message>
    <message>
        <source>IDS_OPTION</source>
        <translation>Option :</translation>
    </message>
    <message>
        <source>IDS_EXPORT_CURRENT_FRAME</source>
        <translation>Exporter l'image actuelle</translation>
    </message>
    <message>
        <source>IDS_EXPORT_ALL_FRAME</source>
        <translation>Exporter toutes les images</translation>
    </message>
    <message>
        <source>IDS_EXPORT_AS_ANIMATION</source>
        <translation>Exporter l'animation</translation>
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
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Appliquer les paramètres de conversion</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>Le dossier sélectionné n'existe pas.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>Vous n'avez pas l'autorisation d'écrire dans le dossier sélectionné.</translation>
    </message>
    <message>
        <source>IDS_EXPORT_REPLACES_SOURCE</source>
        <translation>L'exportation remplacerait le fichier dont elle est issue. Choisissez un autre nom ou un autre dossier.</translation>
    </message>
</context>
</TS>
