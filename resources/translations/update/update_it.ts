<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>Downloader</name>
    <message>
        <source>Updater</source>
        <translation>Aggiornamento</translation>
    </message>
    <message>
        <source>Downloading updates</source>
        <translation>Download degli aggiornamenti</translation>
    </message>
    <message>
        <source>Time remaining: 0 minutes</source>
        <translation>Tempo rimanente: 0 minuti</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Apri</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Interrompi</translation>
    </message>
    <message numerus="yes">
        <source>%Ln bytes</source>
        <translation>
            <numerusform>%Ln byte</numerusform>
            <numerusform>%Ln byte</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message numerus="yes">
        <source>about %Ln hours</source>
        <translation>
            <numerusform>circa %Ln ora</numerusform>
            <numerusform>circa %Ln ore</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln minutes</source>
        <translation>
            <numerusform>%Ln minuto</numerusform>
            <numerusform>%Ln minuti</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln seconds</source>
        <translation>
            <numerusform>%Ln secondo</numerusform>
            <numerusform>%Ln secondi</numerusform>
        </translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>sconosciuto</translation>
    </message>
    <message>
        <source>Time remaining: %1</source>
        <translation>Tempo rimanente: %1</translation>
    </message>
    <message>
        <source>Downloading Updates...</source>
        <translation>Download degli aggiornamenti...</translation>
    </message>
    <message>
        <source>Time Remaining: Unknown</source>
        <translation>Tempo rimanente: sconosciuto</translation>
    </message>
    <message>
        <source>Downloading updates (%1 of %2)</source>
        <translation>Download degli aggiornamenti (%1 di %2)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Errore</translation>
    </message>
    <message>
        <source>Cannot execute downloaded package!</source>
        <translation>Impossibile eseguire il pacchetto scaricato!</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Download complete!</source>
        <translation>Download completato!</translation>
    </message>
    <message>
        <source>The installer will open separately...</source>
        <translation>Il programma di installazione si aprirà separatamente...</translation>
    </message>
    <message>
        <source>In order to install the update, you may need to quit the application. This is a mandatory update, exiting now will close the application</source>
        <translation>Per installare l’aggiornamento potrebbe essere necessario chiudere l’applicazione. Questo aggiornamento è obbligatorio: uscendo ora l’applicazione verrà chiusa</translation>
    </message>
    <message>
        <source>In order to install the update, you may need to quit the application.</source>
        <translation>Per installare l’aggiornamento potrebbe essere necessario chiudere l’applicazione.</translation>
    </message>
    <message>
        <source>Click &quot;%1&quot; to begin installing the update</source>
        <translation>Fai clic su &quot;%1&quot; per iniziare l’installazione dell’aggiornamento</translation>
    </message>
    <message>
        <source>Click the &quot;Open&quot; button to apply the update</source>
        <translation>Fai clic sul pulsante &quot;Apri&quot; per applicare l’aggiornamento</translation>
    </message>
    <message>
        <source>Cannot find downloaded update!</source>
        <translation>Impossibile trovare l’aggiornamento scaricato!</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the download? This is a mandatory update, exiting now will close the application</source>
        <translation>Annullare davvero il download? Questo aggiornamento è obbligatorio: uscendo ora l’applicazione verrà chiusa</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the download?</source>
        <translation>Annullare davvero il download?</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>Version %1 of %2 has been released!</source>
        <translation>È stata rilasciata la versione %1 di %2!</translation>
    </message>
    <message>
        <source>Would you like to download the update now? This is a mandatory update, exiting now will close the application.</source>
        <translation>Scaricare l’aggiornamento adesso? Questo aggiornamento è obbligatorio: uscendo ora l’applicazione verrà chiusa.</translation>
    </message>
    <message>
        <source>Would you like to download the update now?</source>
        <translation>Scaricare l’aggiornamento adesso?</translation>
    </message>
    <message>
        <source>Congratulations! You are running the latest version of %1</source>
        <translation>Congratulazioni! Stai usando la versione più recente di %1</translation>
    </message>
    <message>
        <source>No updates are available for the moment</source>
        <translation>Al momento non sono disponibili aggiornamenti</translation>
    </message>
</context>
</TS>
