<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>IQImageBrowserFrame</name>
    <message>
        <source>IDS_ADD_PHOTOS</source>
        <translation>Añadir fotos</translation>
    </message>
    <message>
        <source>IDS_REMOVE_PHOTOS</source>
        <translation>Quitar fotos</translation>
    </message>
    <message>
        <source>IDS_START_CONVERT</source>
        <translation>Iniciar conversión</translation>
    </message>
    <message>
        <source>IDS_CONVERT_SELECT</source>
        <translation>Convertir fotos seleccionadas</translation>
    </message>
    <message>
        <source>IDS_CONVERT_ALL</source>
        <translation>Convertir todas las fotos</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Convertir</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FAILED</source>
        <translation>No se pudieron convertir estas fotos:</translation>
    </message>
    <message numerus="yes">
        <source>IDS_CONVERT_FAILED_MORE</source>
        <translation>
            <numerusform>y %Ln más</numerusform>
            <numerusform>y %Ln más</numerusform>
        </translation>
    </message>
    <message>
        <source>IDS_CONVERT_ONLY_COVER</source>
        <translation>solo se pudo convertir la imagen de portada</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FRAME_UNREADABLE</source>
        <translation>no se pudo leer un fotograma</translation>
    </message>
</context>
<context>
    <name>IQBatchDialog</name>
    <message>
        <source>IDS_BATCH</source>
        <translation>Procesamiento por lotes</translation>
    </message>
    <message>
        <source>IDS_OUTPUT</source>
        <translation>Salida:</translation>
    </message>
    <message>
        <source>IDS_SELECT</source>
        <translation>Seleccionar</translation>
    </message>
    <message>
        <source>IDS_FORMAT</source>
        <translation>Formato:</translation>
    </message>
    <message>
        <source>IDS_QUALITY</source>
        <translation>Calidad:</translation>
    </message>
    <message>
        <source>IDS_DURATION</source>
        <translation>Duración:</translation>
    </message>
    <message>
        <source>IDS_OVERWRITE</source>
        <translation>Sobrescribir archivos existentes</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Convertir</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>La carpeta seleccionada no existe.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>No tiene permisos de escritura en la carpeta seleccionada.</translation>
    </message>
</context>
<context>
    <name>IQBatchOptionFrame</name>
    <message>
        <source>IDS_RESIZE</source>
        <translation>Cambiar tamaño</translation>
    </message>
    <message>
        <source>IDS_RENAME</source>
        <translation>Cambiar nombre</translation>
    </message>
    <message>
        <source>IDS_ROTATE</source>
        <translation>Girar</translation>
    </message>
    <message>
        <source>IDS_BORDER</source>
        <translation>Borde</translation>
    </message>
    <message>
        <source>IDS_TEXT_STAMP</source>
        <translation>Marca de agua de texto</translation>
    </message>
    <message>
        <source>IDS_IMAGE_STAMP</source>
        <translation>Marca de agua de imagen</translation>
    </message>
</context>
</TS>
