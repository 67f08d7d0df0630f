<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_PT">
<context>
    <name>IQEditingFrame</name>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Aplicar definições de conversão</translation>
    </message>
    <message>
        <source>IDS_BACK</source>
        <translation>Voltar</translation>
    </message>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>IDS_PIX</source>
        <translation>px</translation>
    </message>
    <message>
        <source>Failed to export file.</source>
        <translation>Falha ao exportar o ficheiro.</translation>
    </message>
    <message>
        <source>IDS_ONLY_COVER_SHOWN</source>
        <translation>Apenas a imagem de capa desta sequência pode ser mostrada.</translation>
    </message>
</context>
<context>
    <name>IQExportDialog</name>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>IDS_OUTPUT</source>
        <translation>Destino:</translation>
    </message>
    <message>
        <source>IDS_SELECT</source>
        <translation>Selecionar</translation>
    </message>
    <message>
        <source>IDS_NAME</source>
        <translation>Nome:</translation>
    </message>
    <message>
        <source>IDS_OPTION</source>
        <translation>Opção:</translation>
    </message>
    <message>
        <source>IDS_EXPORT_CURRENT_FRAME</source>
        <translation>Exportar fotograma atual</translation>
    </message>
    <message>
        <source>IDS_EXPORT_ALL_FRAME</source>
        <translation>Exportar todos os fotogramas</translation>
    </message>
    <message>
        <source>IDS_EXPORT_AS_ANIMATION</source>
        <translation>Exportar animação</translation>
    </message>
    <message>
        <source>IDS_FORMAT</source>
        <translation>Formato:</translation>
    </message>
    <message>
        <source>IDS_QUALITY</source>
        <translation>Qualidade:</translation>
    </message>
    <message>
        <source>IDS_DURATION</source>
        <translation>Duração:</translation>
    </message>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Aplicar definições de conversão</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>A pasta selecionada não existe.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>Não tem permissões de escrita na pasta selecionada.</translation>
    </message>
    <message>
        <source>IDS_EXPORT_REPLACES_SOURCE</source>
        <translation>A exportação substituiria o ficheiro a partir do qual é feita. Escolha outro nome ou outra pasta.</translation>
    </message>
</context>
</TS>
