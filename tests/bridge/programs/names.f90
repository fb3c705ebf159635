! A subscript out of range two calls down: the trace-back names each routine by its source
! name, the module procedure with its module.
module tables
  implicit none
contains
  subroutine fill(a, n)
    integer, intent(inout) :: a(:)
    integer, intent(in) :: n
    call poke(a, n)
  end subroutine fill
end module tables

subroutine poke(a, n)
  implicit none
  integer, intent(inout) :: a(3)
  integer, intent(in) :: n
  a(n) = 1
end subroutine poke

program names
  use tables
  implicit none
  integer :: a(3), n
  read(*,*) n
  call fill(a, n)
  write(*,*) a(n)
end program names
