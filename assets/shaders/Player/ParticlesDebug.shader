// One point per particle in its colour.
#shader Player/Particles Debug
#property _SrcBlend int 5
#property _DstBlend int 10
#property _BlendOp int 0
#blend _SrcBlend _DstBlend _BlendOp

#vertex
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec4 a_color;
uniform mat4 pw_MatrixMVP;
out vec4 v_color;
void main() {
    v_color = a_color;
    gl_PointSize = 4.0;
    gl_Position = pw_MatrixMVP * vec4(a_position, 1.0);
}

#fragment
precision mediump float;
in vec4 v_color;
out vec4 fragColor;
void main() { fragColor = v_color; }
