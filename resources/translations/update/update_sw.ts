<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sv_SE">
<context>
    <name>Downloader</name>
    <message>
        <source>Updater</source>
        <translation>Uppdatering</translation>
    </message>
    <message>
        <source>Downloading updates</source>
        <translation>Hämtar uppdateringar</translation>
    </message>
    <message>
        <source>Time remaining: 0 minutes</source>
        <translation>Återstående tid: 0 minuter</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öppna</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stoppa</translation>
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
        <translation>%1 kB</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message numerus="yes">
        <source>about %Ln hours</source>
        <translation>
            <numerusform>ungefär %Ln timme</numerusform>
            <numerusform>ungefär %Ln timmar</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln minutes</source>
        <translation>
            <numerusform>%Ln minut</numerusform>
            <numerusform>%Ln minuter</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln seconds</source>
        <translation>
            <numerusform>%Ln sekund</numerusform>
            <numerusform>%Ln sekunder</numerusform>
        </translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>okänd</translation>
    </message>
    <message>
        <source>Time remaining: %1</source>
        <translation>Återstående tid: %1</translation>
    </message>
    <message>
        <source>Downloading Updates...</source>
        <translation>Hämtar uppdateringar...</translation>
    </message>
    <message>
        <source>Time Remaining: Unknown</source>
        <translation>Återstående tid: okänd</translation>
    </message>
    <message>
        <source>Downloading updates (%1 of %2)</source>
        <translation>Hämtar uppdateringar (%1 av %2)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fel</translation>
    </message>
    <message>
        <source>Cannot execute downloaded package!</source>
        <translation>Det går inte att köra det hämtade paketet!</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Stäng</translation>
    </message>
    <message>
        <source>Download complete!</source>
        <translation>Hämtningen är klar!</translation>
    </message>
    <message>
        <source>The installer will open separately...</source>
        <translation>Installationsprogrammet öppnas separat...</translation>
    </message>
    <message>
        <source>In order to install the update, you may need to quit the application. This is a mandatory update, exiting now will close the application</source>
        <translation>För att installera uppdateringen kan du behöva avsluta programmet. Detta är en obligatorisk uppdatering; om du avslutar nu stängs programmet</translation>
    </message>
    <message>
        <source>In order to install the update, you may need to quit the application.</source>
        <translation>För att installera uppdateringen kan du behöva avsluta programmet.</translation>
    </message>
    <message>
        <source>Click &quot;%1&quot; to begin installing the update</source>
        <translation>Klicka på ”%1” för att börja installera uppdateringen</translation>
    </message>
    <message>
        <source>Click the &quot;Open&quot; button to apply the update</source>
        <translation>Klicka på knappen ”Öppna” för att tillämpa uppdateringen</translation>
    </message>
    <message>
        <source>Cannot find downloaded update!</source>
        <translation>Det går inte att hitta den hämtade uppdateringen!</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the download? This is a mandatory update, exiting now will close the application</source>
        <translation>Vill du verkligen avbryta hämtningen? Detta är en obligatorisk uppdatering; om du avslutar nu stängs programmet</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the download?</source>
        <translation>Vill du verkligen avbryta hämtningen?</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>Version %1 of %2 has been released!</source>
        <translation>Version %1 av %2 har släppts!</translation>
    </message>
    <message>
        <source>Would you like to download the update now? This is a mandatory update, exiting now will close the application.</source>
        <translation>Vill du hämta uppdateringen nu? Detta är en obligatorisk uppdatering; om du avslutar nu stängs programmet.</translation>
    </message>
    <message>
        <source>Would you like to download the update now?</source>
        <translation>Vill du hämta uppdateringen nu?</translation>
    </message>
    <message>
        <source>Congratulations! You are running the latest version of %1</source>
        <translation>Grattis! Du använder den senaste versionen av %1</translation>
    </message>
    <message>
        <source>No updates are available for the moment</source>
        <translation>Det finns inga uppdateringar just nu</translation>
    </message>
</context>
</TS>
