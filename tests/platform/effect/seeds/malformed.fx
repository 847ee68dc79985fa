uniform float a[2];
in vec3 p : TEXCOORD9;
technique T { pass P { vertex = ; } 
/* open
