<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_PT">
<context>
    <name>Downloader</name>
    <message>
        <source>Updater</source>
        <translation>Atualizador</translation>
    </message>
    <message>
        <source>Downloading updates</source>
        <translation>A transferir atualizações</translation>
    </message>
    <message>
        <source>Time remaining: 0 minutes</source>
        <translation>Tempo restante: 0 minutos</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Parar</translation>
    </message>
    <message numerus="yes">
        <source>%Ln bytes</source>
        <translation>
            <numerusform>%Ln byte</numerusform>
            <numerusform>%Ln bytes</numerusform>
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
            <numerusform>cerca de %Ln hora</numerusform>
            <numerusform>cerca de %Ln horas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln minutes</source>
        <translation>
            <numerusform>%Ln minuto</numerusform>
            <numerusform>%Ln minutos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln seconds</source>
        <translation>
            <numerusform>%Ln segundo</numerusform>
            <numerusform>%Ln segundos</numerusform>
        </translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>desconhecido</translation>
    </message>
    <message>
        <source>Time remaining: %1</source>
        <translation>Tempo restante: %1</translation>
    </message>
    <message>
        <source>Downloading Updates...</source>
        <translation>A transferir atualizações...</translation>
    </message>
    <message>
        <source>Time Remaining: Unknown</source>
        <translation>Tempo restante: desconhecido</translation>
    </message>
    <message>
        <source>Downloading updates (%1 of %2)</source>
        <translation>A transferir atualizações (%1 de %2)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erro</translation>
    </message>
    <message>
        <source>Cannot execute downloaded package!</source>
        <translation>Não é possível executar o pacote transferido!</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fechar</translation>
    </message>
    <message>
        <source>Download complete!</source>
        <translation>Transferência concluída!</translation>
    </message>
    <message>
        <source>The installer will open separately...</source>
        <translation>O instalador será aberto em separado...</translation>
    </message>
    <message>
        <source>In order to install the update, you may need to quit the application. This is a mandatory update, exiting now will close the application</source>
        <translation>Para instalar a atualização, poderá ter de sair da aplicação. Esta atualização é obrigatória: sair agora fechará a aplicação</translation>
    </message>
    <message>
        <source>In order to install the update, you may need to quit the application.</source>
        <translation>Para instalar a atualização, poderá ter de sair da aplicação.</translation>
    </message>
    <message>
        <source>Click &quot;%1&quot; to begin installing the update</source>
        <translation>Clique em &quot;%1&quot; para começar a instalar a atualização</translation>
    </message>
    <message>
        <source>Click the &quot;Open&quot; button to apply the update</source>
        <translation>Clique no botão &quot;Abrir&quot; para aplicar a atualização</translation>
    </message>
    <message>
        <source>Cannot find downloaded update!</source>
        <translation>Não foi possível encontrar a atualização transferida!</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the download? This is a mandatory update, exiting now will close the application</source>
        <translation>Tem a certeza de que pretende cancelar a transferência? Esta atualização é obrigatória: sair agora fechará a aplicação</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the download?</source>
        <translation>Tem a certeza de que pretende cancelar a transferência?</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>Version %1 of %2 has been released!</source>
        <translation>Foi lançada a versão %1 de %2!</translation>
    </message>
    <message>
        <source>Would you like to download the update now? This is a mandatory update, exiting now will close the application.</source>
        <translation>Pretende transferir a atualização agora? Esta atualização é obrigatória: sair agora fechará a aplicação.</translation>
    </message>
    <message>
        <source>Would you like to download the update now?</source>
        <translation>Pretende transferir a atualização agora?</translation>
    </message>
    <message>
        <source>Congratulations! You are running the latest version of %1</source>
        <translation>Parabéns! Está a utilizar a versão mais recente de %1</translation>
    </message>
    <message>
        <source>No updates are available for the moment</source>
        <translation>Não existem atualizações disponíveis de momento</translation>
    </message>
</context>
</TS>
