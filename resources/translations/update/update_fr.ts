<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Downloader</name>
    <message>
        <source>Updater</source>
        <translation>Mise à jour</translation>
    </message>
    <message>
        <source>Downloading updates</source>
        <translation>Téléchargement des mises à jour</translation>
    </message>
    <message>
        <source>Time remaining: 0 minutes</source>
        <translation>Temps restant : 0 minute</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message numerus="yes">
        <source>%Ln bytes</source>
        <translation>
            <numerusform>%Ln octet</numerusform>
            <numerusform>%Ln octets</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 Ko</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 Mo</translation>
    </message>
    <message numerus="yes">
        <source>about %Ln hours</source>
        <translation>
            <numerusform>environ %Ln heure</numerusform>
            <numerusform>environ %Ln heures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln minutes</source>
        <translation>
            <numerusform>%Ln minute</numerusform>
            <numerusform>%Ln minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln seconds</source>
        <translation>
            <numerusform>%Ln seconde</numerusform>
            <numerusform>%Ln secondes</numerusform>
        </translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>inconnu</translation>
    </message>
    <message>
        <source>Time remaining: %1</source>
        <translation>Temps restant : %1</translation>
    </message>
    <message>
        <source>Downloading Updates...</source>
        <translation>Téléchargement des mises à jour...</translation>
    </message>
    <message>
        <source>Time Remaining: Unknown</source>
        <translation>Temps restant : inconnu</translation>
    </message>
    <message>
        <source>Downloading updates (%1 of %2)</source>
        <translation>Téléchargement des mises à jour (%1 sur %2)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Cannot execute downloaded package!</source>
        <translation>Impossible d’exécuter le paquet téléchargé !</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Download complete!</source>
        <translation>Téléchargement terminé !</translation>
    </message>
    <message>
        <source>The installer will open separately...</source>
        <translation>Le programme d’installation s’ouvrira séparément...</translation>
    </message>
    <message>
        <source>In order to install the update, you may need to quit the application. This is a mandatory update, exiting now will close the application</source>
        <translation>Pour installer la mise à jour, vous devrez peut-être quitter l’application. Cette mise à jour est obligatoire : quitter maintenant fermera l’application</translation>
    </message>
    <message>
        <source>In order to install the update, you may need to quit the application.</source>
        <translation>Pour installer la mise à jour, vous devrez peut-être quitter l’application.</translation>
    </message>
    <message>
        <source>Click &quot;%1&quot; to begin installing the update</source>
        <translation>Cliquez sur « %1 » pour commencer l’installation de la mise à jour</translation>
    </message>
    <message>
        <source>Click the &quot;Open&quot; button to apply the update</source>
        <translation>Cliquez sur le bouton « Ouvrir » pour appliquer la mise à jour</translation>
    </message>
    <message>
        <source>Cannot find downloaded update!</source>
        <translation>Mise à jour téléchargée introuvable !</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the download? This is a mandatory update, exiting now will close the application</source>
        <translation>Voulez-vous vraiment annuler le téléchargement ? Cette mise à jour est obligatoire : quitter maintenant fermera l’application</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the download?</source>
        <translation>Voulez-vous vraiment annuler le téléchargement ?</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>Version %1 of %2 has been released!</source>
        <translation>La version %1 de %2 est disponible !</translation>
    </message>
    <message>
        <source>Would you like to download the update now? This is a mandatory update, exiting now will close the application.</source>
        <translation>Voulez-vous télécharger la mise à jour maintenant ? Cette mise à jour est obligatoire : quitter maintenant fermera l’application.</translation>
    </message>
    <message>
        <source>Would you like to download the update now?</source>
        <translation>Voulez-vous télécharger la mise à jour maintenant ?</translation>
    </message>
    <message>
        <source>Congratulations! You are running the latest version of %1</source>
        <translation>Félicitations ! Vous utilisez la dernière version de %1</translation>
    </message>
    <message>
        <source>No updates are available for the moment</source>
        <translation>Aucune mise à jour n’est disponible pour le moment</translation>
    </message>
</context>
</TS>
