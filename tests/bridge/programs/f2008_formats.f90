! Fortran 2008 format forms, one line each: the minimal-width edits (I0, B0, O0, Z0, F0.d, G0,
! G0.d) and the unlimited repeat *( ); then a width of 0 on input, refused with its status.
program f2008_formats
  implicit none
  integer :: a(5) = [1, 2, 3, 4, 5], ios, v
  integer(2) :: h = -300
  real :: r4(4) = [1.5, -0.5, 1e10, 1e-5]
  double precision :: r8(3) = [1.5d0, -0.25d0, 0d0]
  real :: z = 0.0
  character(len=3) :: c = 'ab '
  character(len=4) :: text = '  12'
  character(len=8) :: form = '(I0)'
  write(*, '(1X, I0, "|", I0, "|", I0.3, "|", I0.0, "|", SP, I0)') -12, h, 5, 0, 7
  write(*, '(1X, B0, "|", O0, "|", Z0, "|", Z0.4, "|", B0.0)') 5, 8, 255, 10, 0
  write(*, '(1X, 4(F0.2, "|"), F0.1)') r4, -0.001
  write(*, '(1X, 4(G0, "|"))') r4
  write(*, '(1X, 3(G0, "|"))') r8
  write(*, '(1X, 4(G0.3, "|"))') r4
  write(*, '(1X, G0, "|", G0, "|", G0, "|", G0, "|", G0)') 42, .true., c, 1.0 / z, z / z
  write(*, '(1X, *(I0, :, ","))') a
  write(*, '(1X, "x", *(I2))') a
  write(*, '(1X, I3, *(I0, 1X, I0, "|"))') a
  write(*, '(1X, *(2(I0, 1X), "e"))') a
  write(*, '(1X, *(I0, "a", /, 1X))') a(1:2)
  v = -1
  read(text, form, iostat=ios) v
  write(*, '(1X, I0, "|", I0)') ios, v
end program f2008_formats
