#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aColor;
layout(location = 2) in vec2 aTexCoord;

out vec3 vertexColor;
out vec2 TexCoord;

void main()
{
    gl_Position = vec4(aPos, 1.0);
    vertexColor = aColor;
    // Texture row 0 is the image's top row: show it at the top of the viewport.
    TexCoord = vec2(aTexCoord.x, 1.0 - aTexCoord.y);
}
