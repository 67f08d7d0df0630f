<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_PT">
<context>
    <name>IQImageBrowserFrame</name>
    <message>
        <source>IDS_ADD_PHOTOS</source>
        <translation>Adicionar fotografias</translation>
    </message>
    <message>
        <source>IDS_REMOVE_PHOTOS</source>
        <translation>Remover fotografias</translation>
    </message>
    <message>
        <source>IDS_START_CONVERT</source>
        <translation>Iniciar conversão</translation>
    </message>
    <message>
        <source>IDS_CONVERT_SELECT</source>
        <translation>Converter fotografias selecionadas</translation>
    </message>
    <message>
        <source>IDS_CONVERT_ALL</source>
        <translation>Converter todas as fotografias</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Converter</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FAILED</source>
        <translation>Não foi possível converter estas fotografias:</translation>
    </message>
    <message numerus="yes">
        <source>IDS_CONVERT_FAILED_MORE</source>
        <translation>
            <numerusform>e mais %Ln</numerusform>
            <numerusform>e mais %Ln</numerusform>
        </translation>
    </message>
    <message>
        <source>IDS_CONVERT_ONLY_COVER</source>
        <translation>apenas a imagem de capa pôde ser convertida</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FRAME_UNREADABLE</source>
        <translation>um quadro não pôde ser lido</translation>
    </message>
</context>
<context>
    <name>IQBatchDialog</name>
    <message>
        <source>IDS_BATCH</source>
        <translation>Conversão em lote</translation>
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
        <source>IDS_OVERWRITE</source>
        <translation>Substituir ficheiros existentes</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Converter</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>A pasta selecionada não existe.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>Não tem permissões de escrita na pasta selecionada.</translation>
    </message>
</context>
<context>
    <name>IQBatchOptionFrame</name>
    <message>
        <source>IDS_RESIZE</source>
        <translation>Redimensionar</translation>
    </message>
    <message>
        <source>IDS_RENAME</source>
        <translation>Mudar o nome</translation>
    </message>
    <message>
        <source>IDS_ROTATE</source>
        <translation>Rodar</translation>
    </message>
    <message>
        <source>IDS_BORDER</source>
        <translation>Moldura</translation>
    </message>
    <message>
        <source>IDS_TEXT_STAMP</source>
        <translation>Marca de água de texto</translation>
    </message>
    <message>
        <source>IDS_IMAGE_STAMP</source>
        <translation>Marca de água de imagem</translation>
    </message>
</context>
</TS>
